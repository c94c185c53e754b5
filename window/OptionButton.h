#pragma once

#include <QRadioButton>

namespace tandolo {

// An option button of the window. The buttons of one parent still select
// one of them and move between each other with the arrow keys, but unlike
// Qt's own radio buttons each one is a tab stop of its own.
class OptionButton final : public QRadioButton {
    Q_OBJECT

public:
    OptionButton(const QString& text, QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace tandolo
