#pragma once

#include <QFrame>
#include <QStringList>
#include <array>
#include <functional>

struct AppContext;
class KeptDrawing;
class PictureButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// 列印視窗: the print panel of a list window. One design with two variants (the entry window's and the browser's
// places and captions). `lines` gives the owning list's lines at the moment of the print click.
class PrintPanel : public QFrame {
    Q_OBJECT
public:
    enum class Variant { Entry, Browser };

    PrintPanel(AppContext& ctx, Variant variant, std::function<QStringList()> lines, QWidget* parent);

    // 列印 Click: brings the panel to the front of the window's controls and shows it.
    void Open();

    // The browser draws its three frame outlines onto the panel here when it opens, so that they stay each time
    // the panel is shown.
    KeptDrawing& keptDrawing();

    Variant variant() const { return m_variant; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void Connect();
    void 按鈕上_Click();
    void 按鈕下_Click();
    void 列印方向_Click();
    void 確定列印_Click();
    void 離開列印_Click();
    // Back to the design values, hidden: after every print run and every cancel.
    void ResetPanel();

    AppContext& m_ctx;
    Variant m_variant;
    std::function<QStringList()> m_lines;
    KeptDrawing* m_drawing = nullptr;

    QGroupBox* Frame8 = nullptr;
    std::array<QLabel*, 3> Label1{}; // Label1(1) and Label1(2)
    QLineEdit* 標題 = nullptr;
    QComboBox* 標題大小 = nullptr;
    QGroupBox* Frame7 = nullptr;
    QComboBox* 文字大小 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QLineEdit* 列印份數 = nullptr;
    PictureButton* 按鈕上 = nullptr;
    PictureButton* 按鈕下 = nullptr;
    QLabel* Image1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<PictureButton*, 2> 列印方向{};
    std::array<QLabel*, 2> 顯示圖{};
    PictureButton* 確定列印 = nullptr;
    PictureButton* 離開列印 = nullptr;
};
