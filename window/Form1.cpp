#include "window/Form1.h"

#include "bell/Bell.h"
#include "game/NoticeFlash.h"
#include "parents/ParentsPages.h"
#include "window/FieldGrid.h"
#include "window/OptionButton.h"
#include "window/PictureField.h"
#include "window/SystemColors.h"
#include "window/TickTimer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <algorithm>
#include <utility>
#include <vector>

namespace tandolo {

namespace {

constexpr int ClientWidth = 719;
constexpr int ClientHeight = 438;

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

// "MS Sans Serif" at 24 points, or the plain sans-serif that stands in for
// it where the classic face is missing.
QFont NewGameFont() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("DejaVu Sans")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(24);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// The classic 13-pixel check box and option circle with a narrow gap to the
// caption: "32 Felder" has to fit 65 pixels together with its circle.
class CompactIndicatorStyle final : public QProxyStyle {
public:
    explicit CompactIndicatorStyle(QObject* owner)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
        setParent(owner);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 13;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return 4;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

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
    resize(ClientWidth, ClientHeight);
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
            command1_->setFont(NewGameFont());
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
    auto* compact = new CompactIndicatorStyle(this);
    for (QWidget* choice :
         std::initializer_list<QWidget*>{controls_.option1, controls_.option2, controls_.check1}) {
        choice->setStyle(compact);
    }
    FitDialogFont();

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
    for (int pixelSize = MaxDialogPixelSize; pixelSize >= MinDialogPixelSize; --pixelSize) {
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
