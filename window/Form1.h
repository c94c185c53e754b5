#pragma once

#include "game/ClockRandomSource.h"
#include "game/Game.h"
#include "picturefiles/PictureLoader.h"
#include "window/BoardScale.h"
#include "window/QtWindowOperations.h"
#include "window/TouchTaps.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

class QPushButton;
class QTouchEvent;

namespace tandolo {

class Bell;
class CompactIndicatorStyle;

// The game's only window: the board of 32 fields, the controls below it and
// the two timers. It owns the game and hands every event to its handler.
class Form1 final : public QWidget {
    Q_OBJECT

public:
    // Creates the controls, then runs the start-up before the window is shown.
    explicit Form1(const QString& shippedPictureFolder, QWidget* parent = nullptr);
    // The same, ending turns with the given bell instead of the window
    // system's plain beep; the bell outlives the window.
    Form1(const QString& shippedPictureFolder, Bell& bell, QWidget* parent = nullptr);
    ~Form1() override;

    PictureField* Picture(int n) const { return controls_.fields.at(static_cast<std::size_t>(n)); }
    const WindowControls& Controls() const { return controls_; }
    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const { return command2_; }
    WindowOperations& Operations() { return *operations_; }
    const Game& GameLogic() const { return *game_; }
    const BoardScale& Scale() const { return scale_; }

    // Shows the window, full screen where asked or where the window would
    // not fit the screen's available area.
    void ShowOnScreen(bool fullScreen);
    void ToggleFullScreen();

    void Picture_Click(std::int16_t n);
    void Command1_Click();
    void Command2_Click();
    void Timer1_Timer();
    void Timer2_Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Form1(const QString& shippedPictureFolder, Bell* bell, QWidget* parent);

    static constexpr int MaxDialogPixelSize = 11;
    static constexpr int MinDialogPixelSize = 8;

    void CreateControls();
    void FitDialogFont();
    void SetTabOrder();
    void Rescale(const BoardScale& scale);
    void HandleTouch(const QTouchEvent& event);
    PictureField* FieldAt(QPointF position) const;
    void ForwardToControl(QEvent::Type type, const QTouchEvent& event, QPointF position);

    WindowControls controls_;
    // Every control with its place in the window's own size.
    std::vector<std::pair<QWidget*, QRect>> places_;
    BoardScale scale_;
    CompactIndicatorStyle* compactStyle_ = nullptr;
    TouchTaps taps_;
    // The control a finger works as the mouse does, and that finger.
    QPointer<QWidget> touchedControl_;
    int controlPoint_ = -1;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    PictureLoader loader_;
    ClockRandomSource random_;
    Bell* bell_ = nullptr;
    std::unique_ptr<QtWindowOperations> operations_;
    std::unique_ptr<Game> game_;
};

} // namespace tandolo
