#include "window/CompactIndicatorStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <cmath>

namespace tandolo {

CompactIndicatorStyle::CompactIndicatorStyle(QObject* owner)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
    setParent(owner);
}

int CompactIndicatorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                       const QWidget* widget) const {
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return static_cast<int>(std::lround(13 * factor_));
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return static_cast<int>(std::lround(4 * factor_));
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

} // namespace tandolo
