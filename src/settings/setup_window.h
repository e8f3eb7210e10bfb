#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class Backups;

struct AppContext;
class KeptDrawing;
class PasswordBox;
class PictureButton;
class QLabel;

// SETUP (系統設定): the start-up password, the update mode, a look for a newer version now, the maker's pages, and
// the kept copies of the files (備份: how many, how much space, and 還原… to put one back).
// Borderless, without a task-bar button, centred; it works on the settings record in memory and writes it at
// every change. Destroyed when it closes.
class SETUP final : public QWidget {
public:
    // `showMenu` brings the main menu back when the window is left; `lookForNewVersion` starts the look for a newer
    // version on the main window, as at start-up.
    SETUP(AppContext& ctx, std::function<void()> showMenu, std::function<void()> lookForNewVersion,
          QWidget* parent = nullptr);

    // The number of the marked link (the tag of 開啟網頁).
    int markedLink() const { return m_markedLink; }
    // Whether the leave button shows its lit or pressed look (its hover flag).
    bool leaveLit() const;

protected:
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildPasswordPanel();
    void buildUpdatePanel();
    void buildLinksPanel();
    void buildBackupPanel();
    const Backups& backups() const;
    void showBackupCount();
    void buildWindowControls();
    // Names for a screen reader, and the pictures it can press.
    void nameControls();
    void Form_Load();

    void 密碼_Change();
    void 儲存_Click();
    void 更新設定_Click(int option);
    void 新版查詢_Click();
    void 網頁選擇_Click(int option);
    void 開啟網頁_Click();
    void 離開_Click();
    void 還原備份_Click();
    void Form_MouseMove();

    bool save(const std::array<QString, 12>& previous);

    AppContext& m_ctx;
    std::function<void()> m_showMenu;
    std::function<void()> m_lookForNewVersion;
    QLabel* 密碼功能 = nullptr;
    QLabel* Picture3 = nullptr;
    QLabel* Picture2 = nullptr;
    QLabel* m_passwordCaption = nullptr;
    PasswordBox* 密碼 = nullptr;
    PictureButton* 儲存 = nullptr;
    std::array<QLabel*, 2> 儲存圖{};
    std::array<PictureButton*, 2> 更新設定{};
    PictureButton* 新版查詢 = nullptr;
    std::array<PictureButton*, 3> 網頁選擇{};
    PictureButton* 開啟網頁 = nullptr;
    QLabel* 新版通知 = nullptr;
    PictureButton* 離開 = nullptr;
    QLabel* 備份功能 = nullptr;
    QLabel* 備份說明 = nullptr;
    PictureButton* 還原備份 = nullptr;
    std::unique_ptr<Backups> m_ownBackups; // when the context keeps none
    std::array<QLabel*, 2> Label1{};
    KeptDrawing* m_drawing = nullptr;

    int m_markedLink = 0;
    bool m_maskUntouched = false;
    bool m_centred = false;
};
