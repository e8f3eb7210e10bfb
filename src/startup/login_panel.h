#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

class KeptDrawing;
class QLabel;
class QLineEdit;
class QPushButton;

// 登入密碼窗: the panel that locks the main menu until the typed text matches the stored password. There is no
// confirm button and no wrong-password message: the text is checked after every change.
class LoginPanel final : public QWidget {
public:
    static constexpr int WidthTwips = 4605;
    static constexpr int HeightTwips = 1260;

    explicit LoginPanel(QWidget* parent);

    // Field 1 of the settings: a password hash, or the older scrambled form.
    void setStoredPassword(const QString& stored) { m_stored = stored; }

    // The two outlines of the panel's frame.
    void drawOutlines();

    std::function<void(const QString& typed)> onMatched; // the typed text equals the password
    std::function<void()> onEnd;                         // 關閉程式: the user chose to end the program

    QLineEdit* 輸入密碼 = nullptr;
    QPushButton* 顯示 = nullptr;
    QPushButton* ComEND = nullptr;
    QLabel* 說明 = nullptr;
    KeptDrawing* 圖層 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The panel takes its own mouse events, so that they never reach the main menu under it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void 輸入密碼_Change(const QString& text);
    void 顯示_Click();
    void ComEND_Click();

    QString m_stored;
    QPixmap m_picture;
};
