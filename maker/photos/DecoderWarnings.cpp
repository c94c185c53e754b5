#include "maker/photos/DecoderWarnings.h"

#include <QLoggingCategory>
#include <QString>
#include <cstring>
#include <mutex>

namespace tandolo {

namespace {

thread_local DecoderWarnings* current = nullptr;
QtMessageHandler previousHandler = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;

// Qt's image readers report under "qt.gui.imageio" and its subcategories.
bool IsDecoderCategory(const char* category) {
    constexpr const char Prefix[] = "qt.gui.imageio";
    return category != nullptr && std::strncmp(category, Prefix, sizeof Prefix - 1) == 0;
}

// libjpeg's warnings, passed on by Qt's JPEG reader, mostly mean lost
// pixels: a file cut short ("premature end"), a broken entropy code. A few
// leave every pixel intact and are common in photos that are fine.
bool ReportsDamage(const char* category, const QString& message) {
    if (std::strcmp(category, "qt.gui.imageio.jpeg") != 0) {
        return false;
    }
    static const char* const Harmless[] = {
        "extraneous bytes before marker 0xd9", // junk after the last pixels
        "unknown JFIF revision",
        "bad ICC marker",
    };
    for (const char* harmless : Harmless) {
        if (message.contains(QLatin1String(harmless), Qt::CaseInsensitive)) {
            return false;
        }
    }
    return true;
}

} // namespace

struct DecoderMessageRouting {
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!IsDecoderCategory(context.category)) {
            if (previousHandler != nullptr) {
                previousHandler(type, context, message);
            }
            return;
        }
        if (current != nullptr && (type == QtWarningMsg || type == QtCriticalMsg) &&
            ReportsDamage(context.category, message)) {
            current->damage_ = true;
        }
    }

    // Logging rules may switch the decoders' warnings off (the command line
    // did, to keep them off the terminal); they are needed here, and the
    // handler above keeps them off the terminal anyway.
    static void Filter(QLoggingCategory* category) {
        if (previousFilter != nullptr) {
            previousFilter(category);
        }
        if (IsDecoderCategory(category->categoryName())) {
            category->setEnabled(QtWarningMsg, true);
            category->setEnabled(QtCriticalMsg, true);
        }
    }
};

DecoderWarnings::DecoderWarnings() : outer_(current) {
    current = this;
}

DecoderWarnings::~DecoderWarnings() {
    current = outer_;
    if (outer_ != nullptr) {
        outer_->damage_ = outer_->damage_ || damage_;
    }
}

void DecoderWarnings::Install() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        previousHandler = qInstallMessageHandler(&DecoderMessageRouting::Handle);
        previousFilter = QLoggingCategory::installFilter(&DecoderMessageRouting::Filter);
    });
}

} // namespace tandolo
