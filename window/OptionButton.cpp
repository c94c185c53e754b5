#include "window/OptionButton.h"

namespace tandolo {

OptionButton::OptionButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

void OptionButton::focusInEvent(QFocusEvent* event) {
    // Qt makes a group one tab stop by taking Tab away from the other
    // buttons whenever one of them gets the focus; give it back.
    QRadioButton::focusInEvent(event);
    if (parentWidget() == nullptr) {
        return;
    }
    for (OptionButton* sibling :
         parentWidget()->findChildren<OptionButton*>(Qt::FindDirectChildrenOnly)) {
        sibling->setFocusPolicy(
            static_cast<Qt::FocusPolicy>(sibling->focusPolicy() | Qt::TabFocus));
    }
}

} // namespace tandolo
