#pragma once

#include <QWidget>
#include <array>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class QRadioButton;
struct AppContext;

// 同意視窗: the terms of use, asked for once per program folder. Agreeing enables 確定, which records the
// acceptance and brings up the main menu; disagreeing ends the program.
class 同意視窗 final : public QWidget {
public:
    // `showMenu` brings up the main menu once the terms are accepted.
    同意視窗(AppContext& ctx, std::function<void()> showMenu, QWidget* parent = nullptr);

    // "<folder>/已經同意使用條約"; only its presence is ever tested.
    static QString markerPath(const QString& programFolder);
    static QString termsText();
    // The marker's one line: three quoted fields, the box's text with its line breaks as CR LF, ended by CR LF.
    static QString markerLine(const QDateTime& when, const QString& boxText);
    // Short date, a blank, long time, as the system shows them.
    static QString generalDate(const QDateTime& when);

    QPlainTextEdit* 同意說明 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    QPushButton* Openwww = nullptr;
    QPushButton* 確定 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void load();
    void Option1_Click(int index);
    void 確定_Click();
    void Openwww_Click();

    AppContext& m_ctx;
    std::function<void()> m_showMenu;
    bool m_done = false; // accepted, or declined: the program is already on its way
};
