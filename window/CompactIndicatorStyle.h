#pragma once

#include <QProxyStyle>

namespace tandolo {

// The classic 13-pixel check box and option circle with a narrow gap to the
// caption: "32 Felder" has to fit 65 pixels together with its circle. Both
// grow with the board where the window scales it.
class CompactIndicatorStyle final : public QProxyStyle {
public:
    explicit CompactIndicatorStyle(QObject* owner);

    void SetFactor(double factor) { factor_ = factor; }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;

private:
    double factor_ = 1.0;
};

} // namespace tandolo
