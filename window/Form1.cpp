#include "window/Form1.h"

#include "bell/Bell.h"
#include "game/NoticeFlash.h"
#include "parents/ParentsPages.h"
#include "window/CompactIndicatorStyle.h"
#include "window/FieldGrid.h"
#include "window/OptionButton.h"
#include "window/PictureField.h"
#include "window/SystemColors.h"
#include "window/TickTimer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTouchEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tandolo {

namespace {

const char* const VersionNotice =
    "Tandolo Version " TANDOLO_VERSION " – Bilderpaare für kleine Kinder";

template <typename Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

// A plain sans-serif face with narrow letters where one is installed, else
// the toolkit's own dialog face.
// Font matching takes the first family of the list that is installed; asking
// the font database family by family costs far more at start-up.
QFont DialogFont(int pixelSize) {
    QFont dialogFont = QApplication::font();
    dialogFont.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                            QStringLiteral("Arial"), dialogFont.family()});
    dialogFont.setPixelSize(pixelSize);
    return dialogFont;
}

// "MS Sans Serif" at 24 points (times the board's factor), or the plain
// sans-serif that stands in for it where the classic face is missing.
QFont NewGameFont(double factor) {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("DejaVu Sans")});
    QFont font(QStringLiteral("MS Sans Serif"));
    if (factor == 1.0) {
        font.setPointSize(24);
    } else {
        font.setPointSizeF(24 * factor);
    }
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// Where the text of a check box or option button starts.
int IndicatorTextLeft(QAbstractButton* button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(contents, &option, button).left();
}

// Whether a control shows the given text whole with the font it has now.
bool TextFits(QWidget* control, const QString& text) {
    const QFontMetrics metrics(control->font());
    int left = 0;
    int right = 0;
    int vertical = 0;
    if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        left = IndicatorTextLeft(radio, QStyle::SE_RadioButtonContents);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        left = IndicatorTextLeft(check, QStyle::SE_CheckBoxContents);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        left = right = label->frameWidth() + label->margin();
        vertical = 2 * label->frameWidth();
    } else {
        left = right = control->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control);
    }
    return left + metrics.horizontalAdvance(text) + right <= control->width() &&
           metrics.height() + vertical <= control->height();
}

} // namespace

Form1::Form1(const QString& shippedPictureFolder, QWidget* parent)
    : Form1(shippedPictureFolder, static_cast<Bell*>(nullptr), parent) {}

Form1::Form1(const QString& shippedPictureFolder, Bell& bell, QWidget* parent)
    : Form1(shippedPictureFolder, &bell, parent) {}

Form1::Form1(const QString& shippedPictureFolder, Bell* bell, QWidget* parent)
    : QWidget(parent), loader_(shippedPictureFolder), bell_(bell) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tandolo"));
    // The window's face is the system colour COLOR_BTNFACE. A window paints
    // itself with Window unless it fills with a role of its own.
    setBackgroundRole(SystemColorRole(ColorCode::ButtonFace));
    setAutoFillBackground(true);
    // Controls have fixed places; resizing only shows more background.
    resize(BoardSize);
    setAttribute(Qt::WA_AcceptTouchEvents);
    CreateControls();
    SetTabOrder();
    operations_ = std::make_unique<QtWindowOperations>(controls_, loader_, bell);
    game_ = std::make_unique<Game>(*operations_, random_);
    game_->Form_Load();
}

Form1::~Form1() = default;

void Form1::CreateControls() {
    controls_.window = this;

    command2_ = Place(new QPushButton(QStringLiteral("für die Eltern"), this), "Command2", 608, 400,
                      97, 25);
    controls_.check1 =
        Place(new QCheckBox(QStringLiteral("offenes Spiel"), this), "Check1", 328, 368, 121, 13);
    controls_.timer2 = new TickTimer(QStringLiteral("Timer2"), true, this);
    controls_.timer1 = new TickTimer(QStringLiteral("Timer1"), false, this);
    controls_.option2 =
        Place(new OptionButton(QStringLiteral("32 Felder"), this), "Option2", 240, 368, 65, 17);
    controls_.option1 =
        Place(new OptionButton(QStringLiteral("16 Felder"), this), "Option1", 160, 368, 73, 17);
    controls_.option2->setChecked(true);

    for (std::int16_t n = 32; n >= 1; --n) {
        if (n == 16) {
            command1_ =
                Place(new QPushButton(QStringLiteral(">"), this), "Command1", 8, 368, 89, 57);
            command1_->setFont(NewGameFont(1.0));
            command1_->setToolTip(QStringLiteral("neues Spiel"));
        }
        auto* field = new PictureField(n, this);
        field->setGeometry(FieldRect(n));
        controls_.fields[static_cast<std::size_t>(n)] = field;
        connect(field, &PictureField::clicked, this, [this, n] { Picture_Click(n); });
    }

    controls_.label3 =
        Place(new QLabel(QString::fromUtf8(VersionNotice), this), "Label3", 160, 408, 377, 17);
    controls_.label2 = Place(new QLabel(this), "Label2", 608, 368, 97, 17);
    controls_.label1 = Place(new QLabel(this), "Label1", 472, 368, 97, 17);
    for (QLabel* counter : {controls_.label1, controls_.label2}) {
        counter->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    }
    compactStyle_ = new CompactIndicatorStyle(this);
    for (QWidget* choice :
         std::initializer_list<QWidget*>{controls_.option1, controls_.option2, controls_.check1}) {
        choice->setStyle(compactStyle_);
    }
    FitDialogFont();
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        places_.emplace_back(control, control->geometry());
    }

    connect(command1_, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(command2_, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(controls_.timer1, &TickTimer::tick, this, &Form1::Timer1_Timer);
    connect(controls_.timer2, &TickTimer::tick, this, &Form1::Timer2_Timer);
}

// The controls' boxes are fixed, so a wide face gets a smaller size until
// every caption (and the longest counter text) fits its box.
void Form1::FitDialogFont() {
    const std::vector<std::pair<QWidget*, QString>> captions = {
        {controls_.option1, controls_.option1->text()},
        {controls_.option2, controls_.option2->text()},
        {controls_.check1, controls_.check1->text()},
        {command2_, command2_->text()},
        {controls_.label1, QStringLiteral("Versuche: 32767")},
        {controls_.label2, QStringLiteral("Treffer: 32767")},
        {controls_.label3, controls_.label3->text()},
    };
    const auto scaled = [this](int pixelSize) {
        return std::max(1, static_cast<int>(std::lround(pixelSize * scale_.factor)));
    };
    for (int pixelSize = scaled(MaxDialogPixelSize); pixelSize >= scaled(MinDialogPixelSize);
         --pixelSize) {
        setFont(DialogFont(pixelSize));
        if (std::all_of(captions.begin(), captions.end(), [](const auto& caption) {
                return TextFits(caption.first, caption.second);
            })) {
            return;
        }
    }
}

// Fields 1..16, the new-game button, fields 17..32, then the choices and the
// parents' button; the window opens with the focus on the first of them.
void Form1::SetTabOrder() {
    std::vector<QWidget*> order;
    for (std::size_t n = 1; n <= 16; ++n) {
        order.push_back(controls_.fields[n]);
    }
    order.push_back(command1_);
    for (std::size_t n = 17; n <= 32; ++n) {
        order.push_back(controls_.fields[n]);
    }
    order.insert(order.end(), {controls_.option1, controls_.option2, controls_.check1, command2_});
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    order.front()->setFocus(Qt::OtherFocusReason);
}

// Where the window has another size than its own (full screen, maximised,
// tiled, resized by hand), the board and its controls are scaled to fit it.
void Form1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Rescale(FitBoard(size()));
}

void Form1::Rescale(const BoardScale& scale) {
    if (scale == scale_) {
        return;
    }
    scale_ = scale;
    for (const auto& [control, place] : places_) {
        control->setGeometry(scale.Map(place));
    }
    for (std::size_t n = 1; n <= 32; ++n) {
        controls_.fields[n]->SetScale(scale.factor);
    }
    compactStyle_->SetFactor(scale.factor);
    command1_->setFont(NewGameFont(scale.factor));
    FitDialogFont();
}

void Form1::ShowOnScreen(bool fullScreen) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (fullScreen || (screen != nullptr && !WindowFits(screen->availableGeometry().size()))) {
        showFullScreen();
    } else {
        show();
    }
}

void Form1::ToggleFullScreen() {
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

// F11 switches full screen on and off, Escape only leaves it. Keys that a
// control does not take come here.
void Form1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier) {
        ToggleFullScreen();
    } else if (event->key() == Qt::Key_Escape && isFullScreen()) {
        ToggleFullScreen();
    } else {
        QWidget::keyPressEvent(event);
    }
}

// The window takes every touch itself, so that each finger counts and none
// is turned into a second, mouse-made click. It takes the touches where they
// reach the window, with every finger on the screen in each event, before
// Qt hands them to widgets finger by finger.
void Form1::showEvent(QShowEvent* event) {
    windowHandle()->installEventFilter(this);
    QWidget::showEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched != windowHandle()) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        event->accept();
        HandleTouch(static_cast<const QTouchEvent&>(*event));
        return true;
    case QEvent::TouchCancel:
        event->accept();
        taps_.Forget();
        touchedControl_ = nullptr;
        controlPoint_ = -1;
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

PictureField* Form1::FieldAt(QPointF position) const {
    return qobject_cast<PictureField*>(childAt(position.toPoint()));
}

// A finger on a field taps it (see TouchTaps). A finger on another control
// works it as the mouse does, one control at a time; the other fingers go on
// tapping fields meanwhile. Fingers on the bare face do nothing. Clicks come
// after the bookkeeping, as a click may block (the pause after a pair) or
// open a box.
void Form1::HandleTouch(const QTouchEvent& event) {
    // Fingers lifted while a box held the window's input never come back.
    std::vector<int> down;
    for (const QEventPoint& point : event.points()) {
        down.push_back(point.id());
    }
    taps_.KeepOnly(down);
    if (std::find(down.begin(), down.end(), controlPoint_) == down.end()) {
        touchedControl_ = nullptr;
        controlPoint_ = -1;
    }
    const double fieldWidth = FieldSize * scale_.factor;
    std::vector<QPointer<PictureField>> tapped;
    for (const QEventPoint& point : event.points()) {
        const QPointF position = mapFromGlobal(point.globalPosition());
        switch (point.state()) {
        case QEventPoint::Pressed: {
            PictureField* field = FieldAt(position);
            QWidget* control = childAt(position.toPoint());
            taps_.Begin(point.id(), field != nullptr ? field->Number() : 0, position,
                        point.ellipseDiameters(), fieldWidth);
            if (field == nullptr && control != nullptr && touchedControl_ == nullptr) {
                touchedControl_ = control;
                controlPoint_ = point.id();
                if ((control->focusPolicy() & Qt::ClickFocus) != 0) {
                    control->setFocus(Qt::MouseFocusReason);
                }
                ForwardToControl(QEvent::MouseButtonPress, event, position);
            }
            break;
        }
        case QEventPoint::Updated:
        case QEventPoint::Stationary:
            taps_.Move(point.id(), position, point.ellipseDiameters());
            if (point.id() == controlPoint_ && point.state() == QEventPoint::Updated) {
                ForwardToControl(QEvent::MouseMove, event, position);
            }
            break;
        case QEventPoint::Released: {
            PictureField* under = FieldAt(position);
            const int field =
                taps_.End(point.id(), under != nullptr ? under->Number() : 0, position);
            if (field != 0) {
                tapped.emplace_back(under);
            }
            if (point.id() == controlPoint_) {
                ForwardToControl(QEvent::MouseButtonRelease, event, position);
                touchedControl_ = nullptr;
                controlPoint_ = -1;
            }
            break;
        }
        default:
            break;
        }
    }
    for (const QPointer<PictureField>& field : tapped) {
        // An earlier tap of the same moment may have taken this field off.
        if (field != nullptr && field->isVisible()) {
            if ((field->focusPolicy() & Qt::ClickFocus) != 0) {
                field->setFocus(Qt::MouseFocusReason);
            }
            emit field->clicked();
        }
    }
}

// The mouse's press, move or release of the left button, made from a finger
// and given to the control it works.
void Form1::ForwardToControl(QEvent::Type type, const QTouchEvent& event, QPointF position) {
    QWidget* control = touchedControl_;
    if (control == nullptr) {
        return;
    }
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent mouse(type, control->mapFrom(this, position), position, mapToGlobal(position),
                      button, buttons, event.modifiers(), event.pointingDevice());
    QCoreApplication::sendEvent(control, &mouse);
}

// The labels' colour codes name colours of the current scheme, so a new
// scheme (of the desktop or of this window) colours them anew.
void Form1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && operations_ != nullptr) {
        operations_->ApplyLabelColors();
    }
    QWidget::changeEvent(event);
}

// A close request ends the program whatever is open: the end-of-game box, a
// parents' page, or the pause after a pair. The boxes do not block this
// window for Qt, so the request always comes here. The program ends as soon
// as the handler at work returns: a box returns at once, a pause runs to its
// end. The window stays as it is until then, so a pair stays in view for its
// pause even where the window system hands the request over during it.
void Form1::closeEvent(QCloseEvent* event) {
    operations_->EndMessageBoxes();
    event->ignore();
    QCoreApplication::exit(0);
}

// Each field's click handler only hands its field and number on.
void Form1::Picture_Click(std::int16_t n) {
    // The sound server is reached only once a game is played, not at start-up;
    // the turn's end is at least a click away.
    if (bell_ != nullptr) {
        bell_->Prepare();
    }
    game_->FieldClick(*Picture(n), n);
}

void Form1::Command1_Click() {
    game_->Command1_Click();
}

void Form1::Command2_Click() {
    tandolo::Command2_Click(*operations_);
}

void Form1::Timer1_Timer() {
    game_->Timer1_Timer();
}

void Form1::Timer2_Timer() {
    tandolo::Timer2_Timer(*operations_);
}

} // namespace tandolo
