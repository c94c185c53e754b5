#include "window/QtWindowOperations.h"

#include "bell/Bell.h"
#include "names/NameFile.h"
#include "names/NamePlaces.h"
#include "names/NameVoice.h"
#include "picturefiles/PictureLoader.h"
#include "window/ModalToPlayer.h"
#include "window/PictureField.h"
#include "window/SystemColors.h"
#include "window/TickTimer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace tandolo {

QtWindowOperations::QtWindowOperations(const WindowControls& controls, PictureLoader& loader,
                                       Bell* bell)
    : controls_(controls), loader_(loader), bell_(bell) {
    foreColors_ = {{Label::Label1, ColorCode::ButtonText},
                   {Label::Label2, ColorCode::ButtonText},
                   {Label::Label3, ColorCode::ButtonText}};
    backColors_ = {{Label::Label1, ColorCode::Window},
                   {Label::Label2, ColorCode::Window},
                   {Label::Label3, ColorCode::ButtonFace}};
    ApplyLabelColors();
}

QtWindowOperations::~QtWindowOperations() = default;

Field& QtWindowOperations::FieldByNumber(std::int16_t n) {
    return *controls_.fields.at(static_cast<std::size_t>(n));
}

void QtWindowOperations::SetFieldPicture(Field& field, const std::string& fileName) {
    static_cast<PictureField&>(field).SetPicture(loader_.Load(fileName));
}

void QtWindowOperations::SetFieldVisible(Field& field, std::int16_t visible) {
    static_cast<PictureField&>(field).setVisible(visible != 0);
}

void QtWindowOperations::SetFieldBorderStyle(Field& field, std::int16_t style) {
    static_cast<PictureField&>(field).SetBorderStyle(style);
}

QLabel* QtWindowOperations::LabelWidget(Label label) const {
    switch (label) {
    case Label::Label1:
        return controls_.label1;
    case Label::Label2:
        return controls_.label2;
    case Label::Label3:
        return controls_.label3;
    }
    return controls_.label3;
}

TickTimer* QtWindowOperations::TimerObject(Timer timer) const {
    return timer == Timer::Timer1 ? controls_.timer1 : controls_.timer2;
}

void QtWindowOperations::SetLabelCaption(Label label, const std::string& text) {
    QLabel* widget = LabelWidget(label);
    widget->setText(QString::fromStdString(text));
    // Shown at once: the event loop may be blocked right after this.
    if (widget->isVisible()) {
        widget->repaint();
    }
}

std::uint32_t QtWindowOperations::GetLabelForeColor(Label label) {
    return foreColors_[label];
}

void QtWindowOperations::SetLabelForeColor(Label label, std::uint32_t code) {
    foreColors_[label] = code;
    ApplyLabelColors(label);
    QLabel* widget = LabelWidget(label);
    if (widget->isVisible()) {
        widget->repaint();
    }
}

void QtWindowOperations::ApplyLabelColors() {
    for (Label label : {Label::Label1, Label::Label2, Label::Label3}) {
        ApplyLabelColors(label);
    }
}

// The codes stay as they were set; only the colours they stand for are
// looked up again. Setting a label's palette changes the label alone, not
// the window, so this does not call itself back.
void QtWindowOperations::ApplyLabelColors(Label label) {
    QLabel* widget = LabelWidget(label);
    const QPalette& scheme = controls_.window->palette();
    QPalette colours;
    colours.setColor(QPalette::WindowText, SystemColor(foreColors_[label], scheme));
    colours.setColor(QPalette::Window, SystemColor(backColors_[label], scheme));
    widget->setPalette(colours);
    // A label would otherwise fill with the window's background role.
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

std::int16_t QtWindowOperations::GetOptionValue(Option option) {
    const QRadioButton* button = option == Option::Option2 ? controls_.option2 : controls_.option1;
    return button->isChecked() ? True : False;
}

std::int16_t QtWindowOperations::GetCheckValue(CheckBox) {
    return controls_.check1->isChecked() ? 1 : 0;
}

void QtWindowOperations::SetCheckValue(CheckBox, std::int16_t value) {
    controls_.check1->setChecked(value != 0);
}

void QtWindowOperations::SetTimerInterval(Timer timer, std::int32_t milliseconds) {
    TimerObject(timer)->SetInterval(milliseconds);
}

void QtWindowOperations::SetTimerEnabled(Timer timer, std::int16_t enabled) {
    TimerObject(timer)->SetEnabled(enabled != 0);
}

void QtWindowOperations::ShowMessageBox(const std::string& text, std::int16_t style,
                                        const std::string& title) {
    if (boxesEnded_) {
        return;
    }
    // Lines come separated by a lone carriage return; Qt breaks lines at '\n'.
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(style == MB_ICONEXCLAMATION ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QString::fromStdString(title), shown, QMessageBox::Ok, controls_.window);
    box.setTextFormat(Qt::PlainText);
    // The box would wrap long lines at half the screen width; make room for
    // the longest line so lines break only at the carriage returns.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->text() == shown) {
            const QFontMetrics metrics(label->font());
            int widest = 0;
            for (const QString& line : shown.split(QLatin1Char('\n'))) {
                widest = std::max(widest, metrics.horizontalAdvance(line));
            }
            label->setMinimumWidth(widest + 2 * metrics.averageCharWidth());
        }
    }
    ShowModalToPlayer(box);
}

void QtWindowOperations::SystemBeep() {
    if (bell_ != nullptr) {
        bell_->Ring();
    } else {
        QApplication::beep();
    }
}

namespace {

// Beyond a name's length, time enough for a short bell before it; a sound
// server that does not answer holds the game up no longer than that.
constexpr auto NameWaitSlack = std::chrono::seconds(1);

} // namespace

// A name is looked for as its picture is: by its bare name in the current
// folder, then in the shipped picture folder. A file that is there but not a
// name is passed over, and standard error hears of it once.
bool QtWindowOperations::SayName(std::int16_t motif) {
    const std::string fileName = NameFileName(motif);
    if (fileName.empty()) {
        return false;
    }
    NameSound sound = ReadNameFile(fileName);
    std::string where = QDir::currentPath().toStdString();
    const QString shipped = loader_.ShippedFolder();
    if (sound.missing && !shipped.isEmpty()) {
        sound =
            ReadNameFile(QFile::encodeName(QDir(shipped).filePath(QString::fromStdString(fileName)))
                             .toStdString());
        where = shipped.toStdString();
    }
    if (!sound.Ok()) {
        if (!sound.missing && reportedNames_.insert(where + "/" + fileName).second) {
            std::fprintf(stderr, "tandolo: %s in %s: %s; the name is not said\n", fileName.c_str(),
                         where.c_str(), sound.problem.c_str());
        }
        return false;
    }
    if (!voice_) {
        voice_ = std::make_unique<NameVoice>(
            [bell = bell_] { return bell != nullptr && bell->Sounding(); });
    }
    lastNameLength_ = std::chrono::milliseconds(
        static_cast<std::int64_t>(sound.samples.size() * 1000 / sound.rate));
    voice_->Say(std::move(sound.samples), sound.rate);
    return true;
}

void QtWindowOperations::WaitForName() {
    if (!voice_) {
        return;
    }
    // What was painted for the pair goes out before the wait, as in the pause.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        emit dispatcher->aboutToBlock();
    }
    voice_->WaitUntilSaid(lastNameLength_ + NameWaitSlack);
}

float QtWindowOperations::ClockSeconds() {
    const float seconds = static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0F;
    // In the last milliseconds of the day single precision rounds up to 86400.
    return std::min(seconds, std::nextafter(86400.0F, 0.0F));
}

void QtWindowOperations::SleepMilliseconds(std::int32_t milliseconds) {
    // The window system's client sends what was painted just before (the
    // pair in view during the pause) when the event loop is about to block.
    // Qt's Wayland client does nothing earlier: without this the pause could
    // pass with the last picture still in its outgoing buffer. Announcing the
    // block runs that send and nothing else; no event is handled.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        emit dispatcher->aboutToBlock();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace tandolo
