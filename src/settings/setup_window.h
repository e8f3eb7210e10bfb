#pragma once

#include <QWidget>
#include <array>

struct AppContext;
class ImageControl;
class KeptDrawing;
class PasswordBox;
class PictureButton;
class QLabel;

// SETUP (系統設定): the start-up password, the update mode, a look for a newer version now, and the maker's pages.
// Borderless, without a task-bar button, centred; it works on the settings record in memory and writes it at
// every change. Destroyed when it closes.
class SETUP final : public QWidget {
public:
    explicit SETUP(AppContext& ctx, QWidget* parent = nullptr);

    // The number of the marked link (the tag of 開啟網頁).
    int markedLink() const { return m_markedLink; }
    // Whether the leave button shows its lit or pressed look (its hover flag).
    bool leaveLit() const { return m_leaveLit; }

protected:
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void BuildPasswordPanel();
    void BuildUpdatePanel();
    void BuildLinksPanel();
    void BuildWindowControls();
    // Names for a screen reader, and the pictures it can press.
    void nameControls();
    void Form_Load();

    void 密碼_Change();
    void 儲存_Click();
    void 更新設定_Click(int option);
    void 新版查詢_Click();
    void 網頁選擇_Click(int option);
    void 開啟網頁_Click();
    void 離開_MouseMove();
    void 離開_MouseDown();
    void 離開_Click();
    void Form_MouseMove();

    bool Save(const std::array<QString, 12>& previous);

    AppContext& m_ctx;
    QLabel* 密碼功能 = nullptr;
    QLabel* Picture3 = nullptr;
    QLabel* Picture2 = nullptr;
    QLabel* m_passwordCaption = nullptr;
    PasswordBox* 密碼 = nullptr;
    PictureButton* 儲存 = nullptr;
    std::array<QLabel*, 2> 儲存圖{};
    std::array<ImageControl*, 2> 更新設定{};
    PictureButton* 新版查詢 = nullptr;
    std::array<ImageControl*, 3> 網頁選擇{};
    PictureButton* 開啟網頁 = nullptr;
    QLabel* 新版通知 = nullptr;
    ImageControl* 離開 = nullptr;
    std::array<QLabel*, 2> Label1{};
    KeptDrawing* m_drawing = nullptr;

    int m_markedLink = 0;
    bool m_leaveLit = false;
    bool m_maskUntouched = false;
    bool m_centred = false;
};
