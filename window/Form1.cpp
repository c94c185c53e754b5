#include "window/Form1.h"

#include "parents/ParentsPages.h"
#include "window/FieldGrid.h"
#include "window/NoticeFlash.h"
#include "window/PictureField.h"
#include "window/TickTimer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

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

} // namespace

Form1::Form1(const QString& shippedPictureFolder, QWidget* parent)
    : QWidget(parent), loader_(shippedPictureFolder) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tandolo"));
    // Controls have fixed places; resizing only shows more background.
    resize(ClientWidth, ClientHeight);
    CreateControls();
    SetTabOrder();
    operations_ = std::make_unique<QtWindowOperations>(controls_, loader_);
    game_ = std::make_unique<Game>(*operations_, random_);
    game_->Form_Load();
}

Form1::~Form1() = default;

void Form1::CreateControls() {
    controls_.window = this;
    // The standard dialog font size of the classic desktop: the captions have
    // to fit boxes as low as 13 pixels.
    QFont dialogFont = font();
    dialogFont.setPixelSize(11);
    setFont(dialogFont);

    command2_ = Place(new QPushButton(QStringLiteral("für die Eltern"), this), "Command2", 608, 400,
                      97, 25);
    controls_.check1 =
        Place(new QCheckBox(QStringLiteral("offenes Spiel"), this), "Check1", 328, 368, 121, 13);
    controls_.timer2 = new TickTimer(QStringLiteral("Timer2"), true, this);
    controls_.timer1 = new TickTimer(QStringLiteral("Timer1"), false, this);
    controls_.option2 =
        Place(new QRadioButton(QStringLiteral("32 Felder"), this), "Option2", 240, 368, 65, 17);
    controls_.option1 =
        Place(new QRadioButton(QStringLiteral("16 Felder"), this), "Option1", 160, 368, 73, 17);
    controls_.option2->setChecked(true);

    for (std::int16_t n = 32; n >= 1; --n) {
        if (n == 16) {
            command1_ =
                Place(new QPushButton(QStringLiteral(">"), this), "Command1", 8, 368, 89, 57);
            QFont big(QStringLiteral("MS Sans Serif"));
            big.setPointSize(24);
            big.setWeight(QFont::Normal);
            command1_->setFont(big);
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

    connect(command1_, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(command2_, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(controls_.timer1, &TickTimer::tick, this, &Form1::Timer1_Timer);
    connect(controls_.timer2, &TickTimer::tick, this, &Form1::Timer2_Timer);
}

// Fields 1..16, the new-game button, fields 17..32, then the choices and the
// parents' button.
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
}

// Each field's click handler only hands its field and number on.
void Form1::Picture_Click(std::int16_t n) {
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
