#include "print_panel.h"

#include "accessible.h"
#include "app_context.h"
#include "files.h"
#include "fonts.h"
#include "frame_box.h"
#include "kept_drawing.h"
#include "numbers.h"
#include "picture_button.h"
#include "print_list.h"
#include "svg.h"
#include "twips.h"
#include "window_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

const QString DesignTitleSize = QStringLiteral("12");
const QString DesignTextSize = QStringLiteral("10");
const QString DesignCopies = QStringLiteral("1");
const QString ProblemTitle = QStringLiteral("問題提示");
const QString PdfTitle = QStringLiteral("存成 PDF");
const QString PdfSuffix = QStringLiteral(".pdf");

const QStringList SizeChoices = {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                                 QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                                 QStringLiteral("20"), QStringLiteral("22")};

// Normal, lit and pressed looks from one picture: lit is a little brighter, pressed darker and sunk by a pixel.
void SetPictureLooks(PictureButton* button, const QString& picture, bool pressedAsNormal = false) {
    // The picture is drawn at the button's current size, so the button must have its geometry
    // first; Make sees to that. A later resize needs a new call.
    const QPixmap normal = SvgPixmap(picture, button->size());
    const QPixmap lit = Tinted(normal, QColor(255, 255, 255, 60));
    const QPixmap pressed = Tinted(normal, QColor(20, 40, 110, 60), QPoint(1, 1));
    // A selected option keeps its pressed look even under the mouse, because all three looks are
    // the pressed one.
    if (pressedAsNormal)
        button->setLookPixmaps(pressed, pressed, pressed, {});
    else
        button->setLookPixmaps(normal, lit, pressed, {});
}

// The parent owns the widget, and the place counts from the parent's corner, not the panel's: a
// control inside a frame is placed relative to that frame.
template <typename W> W* Make(QWidget* parent, const QString& name, const QRect& place) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& caption, const QRect& place) {
    auto* frame = new FrameBox(caption, parent);
    frame->setObjectName(name);
    frame->setGeometry(place);
    return frame;
}

QComboBox* MakeSizeBox(QWidget* parent, const QString& name, const QRect& place, const QString& text) {
    auto* box = Make<QComboBox>(parent, name, place);
    // Editable comes before setCurrentText: a box that cannot be edited would ignore a text that
    // is not among its items. It also lets the user type a size outside the list, such as 13,
    // which CheckPrintRequest judges later.
    box->setEditable(true);
    box->addItems(SizeChoices);
    box->setCurrentText(text);
    box->setToolTip(QStringLiteral("大小"));
    return box;
}

QLabel* MakePicture(QWidget* parent, const QString& name, const QRect& place, const QString& picture) {
    auto* label = Make<QLabel>(parent, name, place);
    label->setPixmap(SvgPixmap(picture, place.size()));
    return label;
}

QList<double> SizeChoiceValues() {
    QList<double> values;
    for (const QString& choice : SizeChoices)
        values.append(choice.toDouble());
    return values;
}

// The page of a saved PDF, and of the preview without a printer: A4 with the margins that a printer's paper
// commonly leaves, so that the pages look as they would come from one.
std::unique_ptr<QPrinter> PdfPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                       QPageLayout::Millimeter));
    return printer;
}

// A name the file systems of both platforms take: the characters that they refuse become spaces.
QString FileNameOf(const QString& text) {
    QString name = text;
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u' ';
    return name.simplified();
}

QString OrientationName(QPageLayout::Orientation orientation) {
    return orientation == QPageLayout::Landscape ? QStringLiteral("橫向") : QStringLiteral("直向");
}

// What the panel says of a fit that fails, for the question before a run and for the preview.
QString MisfitText(const LineFit& fit, const PrintSettings& settings) {
    const QString where = QStringLiteral("最寬的一行以 %1 點%2列印時超出紙張寬度，右邊的欄位會印不出來。")
                              .arg(NumberToText(settings.textSize), OrientationName(settings.orientation));
    // A largestFitting of 0 means that no size down to 1 point holds the line, so there is no size
    // to suggest.
    if (fit.largestFitting > 0)
        return where + QStringLiteral("整行印得下的最大字型大小是 %1 點。").arg(NumberToText(fit.largestFitting));
    return where + QStringLiteral("任何字型大小都印不下整行。");
}

} // namespace

PrintPanelPlaces BorderedPrintPlaces(const QRect& panel) {
    return {.panel = panel,
            .frame8 = TwipsRect(240, 120, 5055, 1215),
            .title = TwipsRect(720, 360, 4095, 270),
            // Wide enough for its caption, as wide as the two buttons below it, and as low as in the browser's
            // panel, so that the buttons end with the frames beside them.
            .frame7 = TwipsRect(5640, 1440, 1815, 735),
            .textSize = TwipsRect(240, 300, 735, 315),
            .print = TwipsRect(5400, 240, 1095, 975),
            .cancel = TwipsRect(6600, 240, 855, 975),
            .preview = TwipsRect(5640, 2280, 1815, 420),
            .savePdf = TwipsRect(5640, 2835, 1815, 420),
            .frame7Caption = QStringLiteral("文件字型大小"),
            .cancelCaption = QStringLiteral("取消"),
            .cancelPicture = QStringLiteral(":/print/print_cancel_short.svg"),
            .bordered = true};
}

PrintPanel::PrintPanel(AppContext& ctx, const PrintPanelPlaces& places, std::function<QStringList()> lines,
                       QWidget* parent)
    : QFrame(parent), m_ctx(ctx), m_lines(std::move(lines)) {
    // Controls first, since connectControls() uses their pointers. Settings made while building
    // therefore reach none of the panel's click and toggle handlers.
    buildControls(places);
    connectControls();
    hide();
}

void PrintPanel::buildControls(const PrintPanelPlaces& places) {
    setObjectName(QStringLiteral("列印視窗"));
    setGeometry(places.panel);
    // A panel of its own over the list window: the button face of the platform, not the window's colour.
    SetColour(this, QPalette::Window, QApplication::palette().color(QPalette::Button));
    setAutoFillBackground(true);
    setFont(FaceFont(PMingLiU, 9.75));
    if (places.bordered) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        // Its window draws the outlines onto it (keptDrawing).
        setFrameStyle(QFrame::NoFrame);
    }

    Frame8 = MakeFrame(this, QStringLiteral("Frame8"), QStringLiteral("文件標題"), places.frame8);
    Label1[1] = Make<QLabel>(Frame8, QStringLiteral("Label1(1)"), QRect(TwipsPoint(120, 390), QSize()));
    Label1[1]->setText(QStringLiteral("標題 :"));
    Label1[1]->adjustSize();
    標題 = Make<QLineEdit>(Frame8, QStringLiteral("標題"), places.title);
    Label1[2] = Make<QLabel>(Frame8, QStringLiteral("Label1(2)"), QRect(TwipsPoint(120, 780), QSize()));
    Label1[2]->setText(QStringLiteral("標題字型大小"));
    Label1[2]->adjustSize();
    標題大小 = MakeSizeBox(Frame8, QStringLiteral("標題大小"), TwipsRect(1440, 720, 735, 315), DesignTitleSize);

    Frame7 = MakeFrame(this, QStringLiteral("Frame7"), places.frame7Caption, places.frame7);
    文字大小 = MakeSizeBox(Frame7, QStringLiteral("文字大小"), places.textSize, DesignTextSize);

    Frame6 = MakeFrame(this, QStringLiteral("Frame6"), QStringLiteral("列印份數"), TwipsRect(4320, 1440, 1215, 1815));
    列印份數 = Make<QLineEdit>(Frame6, QStringLiteral("列印份數"), TwipsRect(240, 330, 750, 400));
    列印份數->setFont(FaceFont(PMingLiU, 12));
    列印份數->setText(DesignCopies);
    // The key filter below bars typed characters; this also bars what is pasted or composed.
    列印份數->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), 列印份數));
    列印份數->installEventFilter(this);
    按鈕上 = Make<PictureButton>(Frame6, QStringLiteral("按鈕上"), TwipsRect(720, 360, 255, 180));
    SetPictureLooks(按鈕上, QStringLiteral(":/print/copies_up.svg"));
    按鈕下 = Make<PictureButton>(Frame6, QStringLiteral("按鈕下"), TwipsRect(720, 540, 255, 180));
    SetPictureLooks(按鈕下, QStringLiteral(":/print/copies_down.svg"));
    // The arrows sit over the box's right end, as in the design; keep them above it.
    按鈕上->raise();
    按鈕下->raise();
    Image1 = MakePicture(Frame6, QStringLiteral("Image1"), TwipsRect(360, 930, 525, 720),
                         QStringLiteral(":/print/decoration.svg"));
    // A reader would otherwise call it after its frame, as if it were a second copies box.
    Image1->setAccessibleName(QStringLiteral("多份列印的圖"));

    Frame2 = MakeFrame(this, QStringLiteral("Frame2"), QStringLiteral("列印方向"), TwipsRect(240, 1440, 3975, 1815));
    const std::array<QString, 2> captions = {QStringLiteral("直向"), QStringLiteral("橫向")};
    for (int i = 0; i < 2; ++i) {
        列印方向[i] = Make<PictureButton>(Frame2, QStringLiteral("列印方向(%1)").arg(i),
                                          TwipsRect(i == 0 ? 120 : 960, 480, 855, 975));
        列印方向[i]->setText(captions[i]);
        列印方向[i]->setAccessibleName(captions[i]);
        列印方向[i]->setCheckable(true);
        列印方向[i]->setAutoExclusive(true);
    }
    SetPictureLooks(列印方向[0], QStringLiteral(":/print/option_portrait.svg"), true);
    SetPictureLooks(列印方向[1], QStringLiteral(":/print/option_landscape.svg"));
    列印方向[0]->setChecked(true);
    顯示圖[0] = MakePicture(Frame2, QStringLiteral("顯示圖(0)"), TwipsRect(2400, 240, 1035, 1455),
                            QStringLiteral(":/print/preview_portrait.svg"));
    顯示圖[1] = MakePicture(Frame2, QStringLiteral("顯示圖(1)"), TwipsRect(2160, 360, 1590, 1140),
                            QStringLiteral(":/print/preview_landscape.svg"));
    顯示圖[1]->hide();

    確定列印 = Make<PictureButton>(this, QStringLiteral("確定列印"), places.print);
    確定列印->setText(QStringLiteral("確定列印"));
    SetPictureLooks(確定列印, QStringLiteral(":/print/print_ok.svg"));
    離開列印 = Make<PictureButton>(this, QStringLiteral("離開列印"), places.cancel);
    離開列印->setText(places.cancelCaption);
    SetPictureLooks(離開列印, places.cancelPicture);

    // Beside the print and cancel buttons, where a user looks for what else the panel does.
    預覽列印 = Make<PictureButton>(this, QStringLiteral("預覽列印"), places.preview);
    預覽列印->setText(QStringLiteral("預覽列印"));
    SetPictureLooks(預覽列印, QStringLiteral(":/print/print_preview.svg"));
    存成PDF = Make<PictureButton>(this, QStringLiteral("存成PDF"), places.savePdf);
    存成PDF->setText(QStringLiteral("存成 PDF"));
    SetPictureLooks(存成PDF, QStringLiteral(":/print/save_pdf.svg"));
    for (PictureButton* button : {確定列印, 離開列印, 預覽列印, 存成PDF})
        button->setAccessibleName(button->text());

    NameControlsForReader(this, {{u"標題", u"標題"},
                                 {u"標題大小", u"標題字型大小"},
                                 {u"文字大小", places.frame7Caption},
                                 {u"列印份數", u"列印份數"},
                                 {u"按鈕上", u"增加列印份數"},
                                 {u"按鈕下", u"減少列印份數"}});
}

void PrintPanel::connectControls() {
    connect(按鈕上, &QAbstractButton::clicked, this, [this] { 按鈕上_Click(); });
    connect(按鈕下, &QAbstractButton::clicked, this, [this] { 按鈕下_Click(); });
    const std::array<QString, 2> pictures = {QStringLiteral(":/print/option_portrait.svg"),
                                             QStringLiteral(":/print/option_landscape.svg")};
    for (int i = 0; i < 2; ++i) {
        // A selected option looks pressed in; a change made by the program shows its preview like the user's.
        connect(列印方向[i], &QAbstractButton::toggled, this, [this, i, pictures](bool checked) {
            SetPictureLooks(列印方向[i], pictures[i], checked);
            列印方向_Click();
        });
    }
    connect(確定列印, &QAbstractButton::clicked, this, [this] { 確定列印_Click(); });
    connect(離開列印, &QAbstractButton::clicked, this, [this] { 離開列印_Click(); });
    connect(預覽列印, &QAbstractButton::clicked, this, [this] { 預覽列印_Click(); });
    connect(存成PDF, &QAbstractButton::clicked, this, [this] { 存成PDF_Click(); });
}

void PrintPanel::setPagePrinter(PagePrinter pages) {
    // While a page printer is set, runOn() uses it in place of PrintList and the check of the line
    // width is skipped. An empty function brings the list printing back.
    m_pages = std::move(pages);
}

void PrintPanel::setPdfName(std::function<QString()> name) {
    m_pdfName = std::move(name);
}

void PrintPanel::setPresets(const QString& title, bool landscape) {
    // The presets are stored as well as shown, because resetPanel() returns to them and not to an
    // empty title and portrait. If the option is checked already, setChecked emits nothing and the
    // looks stay as they are.
    m_presetTitle = title;
    m_presetLandscape = landscape;
    標題->setText(title);
    列印方向[landscape ? 1 : 0]->setChecked(true);
}

KeptDrawing& PrintPanel::keptDrawing() {
    // The drawing is made on the first call, so a panel whose window never asks for it has none.
    if (!m_drawing)
        m_drawing = new KeptDrawing(this);
    return *m_drawing;
}

void PrintPanel::open() {
    // The panel shares its parent with other widgets, so it is raised above them first. The values
    // are not touched here: leaving and a successful run have already reset them.
    raise();
    show();
    標題->setFocus();
}

std::optional<PrintSettings> PrintPanel::checkedSettings(bool onPaper) {
    QString error;
    auto settings = CheckPrintRequest({標題->text(), 標題大小->currentText(), 文字大小->currentText(),
                                       onPaper ? 列印份數->text() : DesignCopies, 列印方向[1]->isChecked()},
                                      &error);
    // Every refusal leaves the panel open with what the user set, so that it can be corrected.
    if (!settings)
        m_ctx.box().tell(ProblemTitle, error, MessageIcon::Exclamation);
    return settings;
}

// Returns whether the run goes on, and may lower run.textSize. Suppose 14 points are asked and 10
// is the largest size that fits: Yes prints at 10, No prints at 14 with the right end cut off, and
// both return true. Only when no size fits does No stop the run.
bool PrintPanel::settleFit(QPrinter& printer, const QStringList& lines, PrintSettings& run) {
    // Pages of their own (the yearly grid) lay themselves out to the page.
    if (m_pages)
        return true;
    const LineFit fit = FitWidestLine(printer, lines, run.textSize, run.orientation, SizeChoiceValues());
    if (fit.fits)
        return true;
    const QString title = QStringLiteral("列印提示");
    if (fit.largestFitting > 0) {
        const QString question =
            MisfitText(fit, run) + QStringLiteral("\n\n要改用 %1 點列印嗎？選「否」則照 %2 點列印。")
                                       .arg(NumberToText(fit.largestFitting), NumberToText(run.textSize));
        if (m_ctx.box().ask(title, question, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes)
            run.textSize = fit.largestFitting;
        return true;
    }
    return m_ctx.box().ask(title, MisfitText(fit, run) + QStringLiteral("\n\n仍要列印嗎？"), MessageIcon::Question,
                           MessageButtons::YesNo) == MessageAnswer::Yes;
}

bool PrintPanel::runOn(QPrinter& printer, const QStringList& lines, const PrintSettings& settings, QString* error) {
    // Preview and print both come through here, so that they produce their pages in the same way.
    return m_pages ? m_pages(printer, settings, error) : PrintList(printer, lines, settings, error);
}

void PrintPanel::預覽列印_Click() {
    const QStringList lines = m_lines ? m_lines() : QStringList();
    if (lines.isEmpty()) {
        m_ctx.box().tell(ProblemTitle, QStringLiteral("資料是空白_無法列印"), MessageIcon::Exclamation);
        return;
    }
    const std::optional<PrintSettings> settings = checkedSettings();
    if (!settings)
        return;
    // A printer of its own: the preview stays open while the panel goes on, and it lays the pages out on the
    // printer's own page and resolution, as the run does. Without a printer it shows the pages of a saved PDF.
    std::unique_ptr<QPrinter> previewPrinter = m_ctx.defaultPrinter();
    const bool onPdf = !previewPrinter;
    if (onPdf)
        previewPrinter = PdfPrinter();
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("預覽視窗"));
    dialog->setWindowTitle(QStringLiteral("預覽列印"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPrinter* owned = previewPrinter.release();
    connect(dialog, &QObject::destroyed, dialog, [owned] { delete owned; });
    auto* preview = new QPrintPreviewWidget(owned, dialog);
    preview->setObjectName(QStringLiteral("預覽"));
    auto* paper = new QLabel(dialog);
    paper->setObjectName(QStringLiteral("預覽紙張"));
    paper->setText(onPdf ? QStringLiteral("找不到印表機：這裡顯示的是存成 PDF 的頁面（A4 紙張）。")
                         : QStringLiteral("印表機「%1」的頁面").arg(owned->printerName()));
    auto* note = new QLabel(dialog);
    note->setObjectName(QStringLiteral("預覽說明"));
    // Pages of their own (the yearly grid) always fit.
    const LineFit fit =
        m_pages ? LineFit{}
                : FitWidestLine(*owned, lines, settings->textSize, settings->orientation, SizeChoiceValues());
    note->setText(fit.fits ? QString() : MisfitText(fit, *settings));
    note->setVisible(!fit.fits);
    note->setWordWrap(true);
    SetColour(note, QPalette::WindowText, QColor(192, 0, 0));
    auto* savePdf = new QPushButton(QStringLiteral("存成 PDF"), dialog);
    savePdf->setObjectName(QStringLiteral("預覽存成PDF"));
    auto* close = new QPushButton(QStringLiteral("關閉預覽"), dialog);
    close->setObjectName(QStringLiteral("關閉預覽"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    auto* layout = new QVBoxLayout(dialog);
    auto* pages = new QLabel(dialog);
    pages->setObjectName(QStringLiteral("預覽頁數"));
    connect(preview, &QPrintPreviewWidget::previewChanged, pages,
            [preview, pages] { pages->setText(QStringLiteral("共 %1 頁").arg(preview->pageCount())); });
    auto* foot = new QHBoxLayout;
    foot->addWidget(pages);
    foot->addStretch();
    foot->addWidget(savePdf);
    foot->addWidget(close);
    layout->addWidget(paper);
    layout->addWidget(note);
    layout->addWidget(preview);
    layout->addLayout(foot);
    const PrintSettings frozen = *settings;
    // The pages previewed, as they were asked for, whatever the panel holds by now.
    connect(savePdf, &QPushButton::clicked, dialog, [this, lines, frozen] { this->savePdf(lines, frozen); });
    connect(preview, &QPrintPreviewWidget::paintRequested, dialog, [this, lines, frozen](QPrinter* target) {
        QString error;
        runOn(*target, lines, frozen, &error);
    });
    dialog->resize(window()->size());
    preview->fitInView();
    dialog->show();
    preview->updatePreview();
}

void PrintPanel::存成PDF_Click() {
    const QStringList lines = m_lines ? m_lines() : QStringList();
    if (lines.isEmpty()) {
        m_ctx.box().tell(ProblemTitle, QStringLiteral("資料是空白_無法存成 PDF"), MessageIcon::Exclamation);
        return;
    }
    if (const std::optional<PrintSettings> settings = checkedSettings(false))
        savePdf(lines, *settings);
}

void PrintPanel::savePdf(const QStringList& lines, PrintSettings settings) {
    QString name = FileNameOf(m_pdfName ? m_pdfName() : m_presetTitle);
    if (name.isEmpty())
        name = FileNameOf(m_ctx.programTitle);
    QString path = m_ctx.chooseSaveFile(window(), PdfTitle, name + PdfSuffix, QStringLiteral("PDF 檔 (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(PdfSuffix, Qt::CaseInsensitive)) {
        path += PdfSuffix;
        // The chooser asked about the name as typed, not about this one.
        if (PathKindOf(path) != PathKind::Missing &&
            m_ctx.box().ask(PdfTitle,
                            QStringLiteral("「%1」已經存在，要取代它嗎？").arg(QDir::toNativeSeparators(path)),
                            MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
            return;
    }
    const QString shownPath = QDir::toNativeSeparators(path);
    const auto fail = [this, &shownPath](const QString& why) {
        m_ctx.box().tell(ProblemTitle, QStringLiteral("無法存成 PDF「%1」：%2").arg(shownPath, why),
                         MessageIcon::Critical);
    };
    std::unique_ptr<QPrinter> pdf = PdfPrinter();
    if (!settleFit(*pdf, lines, settings))
        return;
    settings.copies = 1;
    // The printer writes its file as it goes: into a folder of our own, so that only a finished document is put
    // under the chosen name, in one step.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("無法建立暫存檔案，沒有寫入任何檔案。"));
    const QString pages = scratch.filePath(QStringLiteral("pages.pdf"));
    pdf->setOutputFileName(pages);
    pdf->setDocName(settings.title.isEmpty() ? name : settings.title);
    pdf->setCreator(m_ctx.programTitle);
    QString error;
    if (!runOn(*pdf, lines, settings, &error))
        return fail(error + QStringLiteral("，沒有寫入任何檔案。"));
    pdf.reset();
    FileError readError;
    const QByteArray bytes = ReadWholeFile(pages, &readError);
    if (readError || bytes.isEmpty())
        return fail(QStringLiteral("頁面沒有完整產生，沒有寫入任何檔案。"));
    if (const FileError written = WriteWholeFile(path, bytes, *m_ctx.fileFaults))
        return fail(written.message);
    m_ctx.box().tell(PdfTitle, QStringLiteral("已存成 PDF 檔：\n%1").arg(shownPath), MessageIcon::Information);
}

bool PrintPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == 列印份數 && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const QString text = keyEvent->text();
        // Arrows, Home and End type no character; the editing shortcuts (copy, paste, undo) are no characters
        // either, and what a paste brings is checked by the validator.
        if (text.isEmpty() || keyEvent->modifiers().testFlag(Qt::ControlModifier))
            return false;
        // Delete carries the character U+007F and Enter a carriage return. Both are control
        // characters, so the category test lets them pass.
        const QChar key = text.at(0);
        // Enter, Backspace, Tab, Escape (and Delete) pass, and the digits; every other character is discarded.
        const bool passes = (key >= u'0' && key <= u'9') || key.category() == QChar::Other_Control;
        // True swallows the key: "a" gives passes = false and never reaches the field, while "5"
        // gives true and is handled as usual.
        return !passes;
    }
    return QFrame::eventFilter(watched, event);
}

void PrintPanel::按鈕上_Click() {
    // There is no upper limit here: from 32767 a click leads to 32768, which CheckPrintRequest
    // refuses when the user prints or previews.
    列印份數->setText(NumberToText(NumberFromText(列印份數->text()) + 1));
}

void PrintPanel::按鈕下_Click() {
    const double copies = NumberFromText(列印份數->text());
    // The count stops at 1: 2 becomes 1, and a further click changes nothing.
    if (copies > 1)
        列印份數->setText(NumberToText(copies - 1));
}

void PrintPanel::列印方向_Click() {
    // Both pictures are hidden first, so that at most one shows even while the two options are
    // changing over.
    顯示圖[0]->hide();
    顯示圖[1]->hide();
    if (列印方向[0]->isChecked())
        顯示圖[0]->show();
    else if (列印方向[1]->isChecked())
        顯示圖[1]->show();
}

void PrintPanel::確定列印_Click() {
    const QStringList lines = m_lines ? m_lines() : QStringList();
    if (lines.isEmpty()) {
        m_ctx.box().tell(ProblemTitle, QStringLiteral("資料是空白_無法列印"), MessageIcon::Exclamation);
        return;
    }
    const auto settings = checkedSettings();
    if (!settings)
        return;
    std::unique_ptr<QPrinter> printer = m_ctx.defaultPrinter();
    if (!printer) {
        m_ctx.box().tell(ProblemTitle,
                         QStringLiteral("找不到印表機，無法列印。請先安裝印表機並設為預設印表機，"
                                        "或按「存成 PDF」把這些頁面存成檔案。"),
                         MessageIcon::Exclamation);
        return;
    }
    if (printer->docName().isEmpty())
        printer->setDocName(m_ctx.programTitle);
    std::optional<PrintSettings> run = settings;
    if (!settleFit(*printer, lines, *run))
        return;
    QString error;
    if (!runOn(*printer, lines, *run, &error)) {
        m_ctx.box().tell(ProblemTitle, error, MessageIcon::Critical);
        return;
    }
    resetPanel();
}

void PrintPanel::離開列印_Click() {
    resetPanel();
}

void PrintPanel::resetPanel() {
    標題->setText(m_presetTitle);
    標題大小->setCurrentText(DesignTitleSize);
    文字大小->setCurrentText(DesignTextSize);
    列印份數->setText(DesignCopies);
    // If this changes the option, the toggle handlers restore the button looks and the preview
    // picture too.
    列印方向[m_presetLandscape ? 1 : 0]->setChecked(true);
    hide();
}
