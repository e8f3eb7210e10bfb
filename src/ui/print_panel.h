#pragma once

#include <QFrame>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class KeptDrawing;
class PictureButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
struct PrintSettings;

// Where a window puts its print panel and the parts that stand elsewhere in each window's panel, and their captions.
struct PrintPanelPlaces {
    QRect panel, frame8, title, frame7, textSize, print, cancel, preview, savePdf;
    QString frame7Caption, cancelCaption, cancelPicture;
    // A border of its own; without one, its window draws outlines onto it (keptDrawing).
    bool bordered = false;
};

// The panel with a border of its own, as the entry window has it, placed at `panel`.
PrintPanelPlaces BorderedPrintPlaces(const QRect& panel);

// 列印視窗: the print panel of a list window. One design; the window that owns it gives the places and captions in
// which its panel differs. `lines` gives the owning list's lines at the moment of the print click.
class PrintPanel : public QFrame {
    Q_OBJECT
public:
    PrintPanel(AppContext& ctx, const PrintPanelPlaces& places, std::function<QStringList()> lines, QWidget* parent);

    // Prints the pages this way instead of the lines; the lines then only tell whether there is anything to print.
    using PagePrinter = std::function<bool(QPrinter& printer, const PrintSettings& settings, QString* error)>;
    void setPagePrinter(PagePrinter pages);
    // The title and orientation that the panel shows now and returns to after a print run or a cancel.
    void setPresets(const QString& title, bool landscape);
    // The name (without ".pdf") offered when the pages are saved as a PDF; without one, the preset title, or the
    // program's title.
    void setPdfName(std::function<QString()> name);

    // 列印 Click: brings the panel to the front of the window's controls and shows it.
    void open();

    // The browser draws its three frame outlines onto the panel here when it opens, so that they stay each time
    // the panel is shown.
    KeptDrawing& keptDrawing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls(const PrintPanelPlaces& places);
    void connectControls();
    void 按鈕上_Click();
    void 按鈕下_Click();
    void 列印方向_Click();
    void 確定列印_Click();
    void 離開列印_Click();
    void 預覽列印_Click();
    void 存成PDF_Click();
    // The pages of a run saved as a PDF on A4: asks for the file, then writes it whole or not at all.
    void savePdf(const QStringList& lines, PrintSettings settings);
    // The panel's texts checked for a run, or nothing after telling the user what is wrong. Off paper (a PDF) the
    // copies do not count.
    std::optional<PrintSettings> checkedSettings(bool onPaper = true);
    // Before a run on `printer`: when the widest line does not fit the page at the chosen size and orientation,
    // offers the largest size that fits (the run then takes it); false when the user would rather not print.
    bool settleFit(QPrinter& printer, const QStringList& lines, PrintSettings& run);
    // The run itself, on paper or in the preview: both go through here, so that the preview shows the run's pages.
    bool runOn(QPrinter& printer, const QStringList& lines, const PrintSettings& settings, QString* error);
    // Back to the design values, hidden: after every print run and every cancel.
    void resetPanel();

    AppContext& m_ctx;
    std::function<QStringList()> m_lines;
    std::function<QString()> m_pdfName;
    PagePrinter m_pages;
    QString m_presetTitle;
    bool m_presetLandscape = false;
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
    PictureButton* 預覽列印 = nullptr;
    PictureButton* 存成PDF = nullptr;
};
