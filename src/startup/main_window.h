#pragma once

#include "yearly_totals.h"

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class LoginPanel;
class PictureButton;
class UpdateCheck;
struct AppContext;

// 主視窗: the first window and the main menu. Its start-up tidies the old update markers, refuses a second copy,
// asks for the terms of use on a first run, loads the settings and then either locks the menu behind the login
// panel or starts the look for a newer version.
//
// The image controls of the menu and of the drawn title bar let the mouse through: the window hit-tests them
// itself, so that it sees every press, move and release, as the controls' handlers need (a hidden pressed image
// still gets its release; a move over the bare background restores the pictures).
class 主視窗 final : public QWidget {
public:
    static constexpr int WidthTwips = 6000;
    static constexpr int HeightTwips = 2250;

    explicit 主視窗(AppContext& ctx, QWidget* parent = nullptr);
    ~主視窗() override;

    // Runs the start-up sequence once; shows the main menu unless a step keeps it hidden.
    void startUp();
    void ShowLoginPanel();
    void StartUpdateCheck();
    // Makes the menu visible again, as a function window does when it is left.
    void showMenu();
    // Brings the program's window on top to the front, as a later start asks: the menu, or the window open
    // instead of it (a function window, the terms), restored when minimised.
    void bringToFront();

    UpdateCheck& updateCheck() { return *m_update; }
    LoginPanel* loginPanel() const { return 登入密碼窗; }

    PictureButton* 支出按鈕 = nullptr;
    PictureButton* 分析按鈕 = nullptr;
    PictureButton* 統計按鈕 = nullptr;
    PictureButton* 設定功能 = nullptr;
    PictureButton* 系統圖 = nullptr;
    std::array<PictureButton*, 3> 縮小_JPG{}; // normal, lit, pressed
    std::array<PictureButton*, 3> 關閉_JPG{};

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void nameControls();
    void connectControls();
    void buildMenu();
    void buildChrome();
    PictureButton* addImage(const QString& name, const QRect& place, const QPixmap& picture);
    PictureButton* imageAt(const QPoint& pos) const;

    void 功能按鈕_MouseDown(PictureButton* button);
    void 功能按鈕_MouseUp();
    void 設定功能_MouseMove();
    void 設定功能_MouseUp();
    void 視窗_MouseMove();
    void 堆疊按鈕_MouseMove(PictureButton* image);
    void 堆疊按鈕_MouseDown(PictureButton* image);
    void 縮小_Action();
    void 關閉_Action();
    void 登入密碼窗_Matched(const QString& typed);
    // A screen reader's press of a menu picture acts as the mouse's press and release on it.
    void pressForReader(PictureButton* picture);
    void replaceOlderPassword(const QString& typed);

    void openFunctionWindow(QWidget* window);
    void openInsteadOfMenu(QWidget* window);
    std::function<void()> showMenuCallback();
    void resizeToMenu();

    AppContext& m_ctx;
    QPixmap m_background;
    LoginPanel* 登入密碼窗 = nullptr;
    std::unique_ptr<UpdateCheck> m_update;
    // The yearly summary's query state, kept for the whole run across openings of its window.
    SummaryState m_summaryState;

    PictureButton* m_pressedButton = nullptr; // a function button whose release is due
    bool m_settingsPressed = false;
    bool m_ending = false;

    std::function<void()> m_previousEndProgram;
    std::function<void()> m_previousBringToFront;
    // The window that stands in for the hidden menu: a function window, SETUP or the terms window.
    QPointer<QWidget> m_openWindow;
};
