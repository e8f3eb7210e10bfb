#include "browser_window.h"

#include "accessible.h"
#include "app_context.h"
#include "cell_text.h"
#include "clipboard_export.h"
#include "elided_button.h"
#include "fonts.h"
#include "frame_box.h"
#include "kept_drawing.h"
#include "month_list_model.h"
#include "picture_button.h"
#include "print_panel.h"
#include "search_panel.h"
#include "twips.h"
#include "window_frame.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <utility>

namespace {

const QColor WindowBlue(142, 171, 255);

// A QListWidget unless the call names another view: the record list asks for QListView, because it
// gets a model of its own.
template <typename List = QListWidget>
List* MakeList(const QString& name, const QColor& background, const QColor& text, const QFont& font, QWidget* parent) {
    auto* list = new List(parent);
    list->setObjectName(name);
    list->setFont(font);
    list->setUniformItemSizes(true);
    SetColour(list, QPalette::Base, background);
    SetColour(list, QPalette::Text, text);
    return list;
}

// The pictures are not set here but by LoadLooks. A caption also serves as the accessible name;
// 關閉1 has none and gets its name in connectControls.
PictureButton* MakePictureButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new PictureButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAccessibleName(caption);
    return button;
}

// A button of the picture library's looks: lit while the pointer moves over it, pressed while a mouse button goes
// down on it. It acts when the button is released after a press on it, wherever the pointer is then, and keeps the
// look `afterAction`; the window gives it the normal picture back when the pointer crosses the bare background.
PictureButton* MakeSwappingButton(const QString& name, const QString& pictures, PictureButton::Look afterAction,
                                  QWidget* parent) {
    auto* button = new PictureButton(
        {.anyMouseButton = true, .actsAnywhere = true, .moveLightsPressed = true, .afterAction = afterAction}, parent);
    button->setObjectName(name);
    button->setLibraryLooks(pictures);
    return button;
}

// Each picture needs four resources: "print" stands for print.svg, print_lit.svg,
// print_pressed.svg and print_disabled.svg under :/browser/.
void LoadLooks(PictureButton* button, const QString& picture) {
    const QString base = QStringLiteral(":/browser/") + picture;
    button->setLooks(base + QStringLiteral(".svg"), base + QStringLiteral("_lit.svg"),
                     base + QStringLiteral("_pressed.svg"), base + QStringLiteral("_disabled.svg"));
}

const QList<QPair<int, QColor>> FrameOutlines = {
    {0, QColor(0, 0, 255)}, {15, QColor(0, 61, 185)}, {30, QColor(0, 37, 115)}};

} // namespace

// The order of the calls matters: the controls and the query panel must exist before they are
// connected and placed, and the frames are drawn once the window has its size. The file list is
// filled last, since it may bring up a message.
A_2::A_2(AppContext& ctx, std::function<void()> showMenu, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_showMenu(std::move(showMenu)), m_store(ctx.programFolder, *ctx.fileFaults) {
    FillMonthLines({}, m_query);
    buildControls();
    buildQueryPanel();
    buildTimers();
    connectControls();
    buildFileWatch();
    視窗版面();
    框線();
    PlaceOnScreen(this);
    填入檔案清單();
}

void A_2::buildControls() {
    setObjectName(QStringLiteral("A_2"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Xe Lorvan"));
    setAutoFillBackground(true);
    SetColour(this, QPalette::Window, WindowBlue);
    setMouseTracking(true); // the bare background gives the swapping buttons their normal picture back

    檔案清單 = MakeList(QStringLiteral("檔案清單"), QColor(255, 198, 107), Qt::black, FaceFont(PMingLiU, 9), this);

    static const char16_t* const captions[] = {u"日期", u"類別", u"開支內容", u"金額", u"備註", u"累積花費"};
    for (int k = 0; k < MonthTable::ColumnCount; ++k) {
        auto* box = new QCheckBox(QString::fromUtf16(captions[k]), this);
        box->setObjectName(QStringLiteral("顯示選項(%1)").arg(k));
        box->setFont(FaceFont(PMingLiU, 12));
        box->setChecked(true);
        顯示選項[k] = box;
    }

    紀錄清單 = MakeList<QListView>(QStringLiteral("紀錄清單"), QColor(212, 255, 212), QColor(0, 122, 185),
                                   FaceFont(MingLiU, 9), this);
    紀錄清單->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The lines are made as the view asks for them: with uniform sizes only those on screen.
    m_lines = new MonthListModel(紀錄清單);
    紀錄清單->setModel(m_lines);
    // Drawn in cells, so that the columns stay in line whatever the glyph widths, and fitted to the list's width: it
    // scrolls sideways only over a line that cannot be fitted (uniform sizes: only the first line, the header, is
    // measured).
    紀錄清單->setItemDelegate(new CellLineDelegate(紀錄清單));
    紀錄清單->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    轉至Excel =
        MakeSwappingButton(QStringLiteral("轉至Excel"), QStringLiteral("Excel"), PictureButton::Look::Normal, this);
    轉至Excel->setToolTip(QStringLiteral("資料轉入Excel"));
    視窗縮小 =
        MakeSwappingButton(QStringLiteral("視窗縮小"), QStringLiteral("縮小"), PictureButton::Look::Pressed, this);
    離開功能 =
        MakeSwappingButton(QStringLiteral("離開功能"), QStringLiteral("關閉"), PictureButton::Look::Pressed, this);

    列印 = MakePictureButton(QStringLiteral("列印"), QStringLiteral("列印"), this);
    列印->setEnabled(false);
    查詢 = MakePictureButton(QStringLiteral("查詢"), QStringLiteral("查詢"), this);
    查詢->setToolTip(QStringLiteral("查詢功能"));
    查詢->setEnabled(false);
    離開 = MakePictureButton(QStringLiteral("離開"), QStringLiteral("返回"), this);
    搜尋 = MakePictureButton(QStringLiteral("搜尋"), QStringLiteral("搜尋"), this);
    搜尋->setToolTip(QStringLiteral("搜尋所有月份"));
    搜尋視窗 = new SearchPanel(
        m_ctx, m_store, [this](const SearchHit& hit) { 開啟搜尋結果(hit); }, this);

    列印視窗 = new PrintPanel(
        m_ctx, printPlaces(), [this] { return listedLines(); }, this);
    列印視窗->setPdfName([this] {
        if (搜尋視窗->isVisible())
            return QStringLiteral("支出搜尋結果");
        return QFileInfo(m_shownPath).completeBaseName();
    });
    m_printFrame = new KeptDrawing(列印視窗);
    m_frame = new KeptDrawing(this);
}

PrintPanelPlaces A_2::printPlaces() {
    // A row below the frames holds the preview and the PDF, under the panel's print and cancel buttons: the panel
    // is that much taller, and a little wider for the caption of the font size.
    return {.panel = TwipsRect(3600, 2880, 7335, 3960),
            .frame8 = TwipsRect(240, 120, 5295, 1215),
            .title = TwipsRect(720, 360, 4335, 270),
            // Wide enough for its caption.
            .frame7 = TwipsRect(5640, 1440, 1560, 735),
            .textSize = TwipsRect(360, 300, 735, 315),
            .print = TwipsRect(5880, 240, 1095, 975),
            .cancel = TwipsRect(5880, 2280, 1095, 975),
            .preview = TwipsRect(3465, 3360, 1815, 420),
            .savePdf = TwipsRect(5385, 3360, 1815, 420),
            .frame7Caption = QStringLiteral("列印字型大小"),
            .cancelCaption = QStringLiteral("取消列印"),
            .cancelPicture = QStringLiteral(":/print/print_cancel.svg"),
            .bordered = false};
}

void A_2::buildQueryPanel() {
    查詢視窗 = new FrameBox(QStringLiteral("查詢功能"), this);
    查詢視窗->setObjectName(QStringLiteral("查詢視窗"));
    查詢視窗->setFont(FaceFont(PMingLiU, 12));
    查詢視窗->setAutoFillBackground(true);
    SetColour(查詢視窗, QPalette::Window, WindowBlue);
    SetColour(查詢視窗, QPalette::WindowText, QColor(0, 0, 255));

    const auto queryButton = [this](const QString& name, const QString& text, const QRect& place) {
        auto* button = new ElidedButton(text, 查詢視窗);
        button->setObjectName(name);
        button->setGeometry(place);
        SetColour(button, QPalette::ButtonText, Qt::black);
        return button;
    };
    // The captions given here are never seen in use: 查詢_Click puts the picked values into all
    // three before it shows the panel.
    查詢日期 = queryButton(QStringLiteral("查詢日期"), QStringLiteral("查詢所有記錄"), TwipsRect(120, 360, 2535, 375));
    查詢所有記錄 = queryButton(QStringLiteral("查詢所有記錄"), QStringLiteral("查詢所有工作記錄"),
                               TwipsRect(2760, 360, 2895, 375));
    查詢工作項目 = queryButton(QStringLiteral("查詢工作項目"), QStringLiteral("查詢所有工作記錄"),
                               TwipsRect(5760, 360, 2895, 375));
    關閉1 = MakePictureButton(QStringLiteral("關閉1"), QString(), 查詢視窗);
    關閉1->setToolTip(QStringLiteral("關閉查詢"));
    關閉1->setGeometry(TwipsRect(8760, 240, 495, 495));
    LoadLooks(關閉1, QStringLiteral("close_query"));
    // Hidden explicitly, because a child that is not would appear together with the window.
    查詢視窗->hide();
}

// Each step runs from the event loop after its handler has returned. checkShownMonth asks whether
// one of them is still active before it reads the file again.
void A_2::buildTimers() {
    SetUpStep(讀取檔案, QStringLiteral("讀取檔案"), StepInterval, this, &A_2::讀取檔案_Timer);
    SetUpStep(自動排列, QStringLiteral("自動排列"), StepInterval, this, &A_2::自動排列_Timer);
    SetUpStep(陣列自動排列, QStringLiteral("陣列自動排列"), StepInterval, this, &A_2::陣列自動排列_Timer);
}

void A_2::connectControls() {
    // A click, also on the entry already chosen (it reads the file anew), or a keyboard change of the choice.
    connect(檔案清單, &QListWidget::itemClicked, this, &A_2::檔案清單_Click);
    // The signal also comes when the selection is cleared, and then there is no month to read.
    connect(檔案清單, &QListWidget::itemSelectionChanged, this, [this] {
        if (!檔案清單->selectedItems().isEmpty())
            檔案清單_Click();
    });
    connect(紀錄清單, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { 紀錄清單_Click(index.row()); });
    // Arrow keys move the selection without a click. A mouse click can arrive both ways, which
    // does no harm: the same line gives the same values again.
    connect(紀錄清單->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList selected = 紀錄清單->selectionModel()->selectedIndexes();
        if (!selected.isEmpty())
            紀錄清單_Click(selected.first().row());
    });
    for (QCheckBox* box : 顯示選項)
        connect(box, &QCheckBox::toggled, this, &A_2::顯示選項_Click);

    connect(列印, &QAbstractButton::clicked, 列印視窗, &PrintPanel::open);
    connect(查詢, &QAbstractButton::clicked, this, &A_2::查詢_Click);
    connect(離開, &QAbstractButton::clicked, this, &A_2::離開_Click);
    connect(搜尋, &QAbstractButton::clicked, this, [this] {
        搜尋視窗->open();
        m_frame->raise();
        列印->setEnabled(true); // the result prints like the list
    });
    // m_values is read when the button is clicked, so connections made once still ask for the line
    // picked last.
    connect(查詢日期, &QPushButton::clicked, this, [this] { 查詢依欄位(0, m_values.day); });
    connect(查詢所有記錄, &QPushButton::clicked, this, [this] { 查詢依欄位(1, m_values.category); });
    connect(查詢工作項目, &QPushButton::clicked, this, [this] { 查詢依欄位(2, m_values.content); });
    connect(關閉1, &QAbstractButton::clicked, this, &A_2::關閉1_Click);

    connect(轉至Excel, &QAbstractButton::clicked, this, &A_2::轉至Excel_MouseUp);
    connect(視窗縮小, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(離開功能, &QAbstractButton::clicked, this, &A_2::離開_Click);

    NameControlsForReader(this, {{u"檔案清單", u"月份檔案"},
                                 {u"紀錄清單", u"支出記錄"},
                                 {u"關閉1", u"關閉查詢"},
                                 {u"轉至Excel", u"資料轉入Excel"},
                                 {u"視窗縮小", u"縮小"},
                                 {u"離開功能", u"關閉"}});
}

// There are two layouts: a low one for a screen exactly 600 pixels high, and a tall one for all
// others. At 15 twips per pixel, 9000 twips / 15 = 600 gives the low one and 11520 / 15 = 768 the
// tall one. A twipsPerPixel of 0 would divide by zero, so it is tested first and gives the tall
// layout.
void A_2::視窗版面() {
    const int twipsPerPixel = m_ctx.twipsPerPixelY();
    const int screenHeightTwips = m_ctx.screenHeightTwips();
    const bool compact = twipsPerPixel > 0 && screenHeightTwips / twipsPerPixel == 600;

    resize(TwipsSize(12000, compact ? 8200 : 10125));
    檔案清單->setGeometry(TwipsRect(240, 240, 2055, compact ? 6540 : 8700));
    static constexpr int boxLefts[] = {2400, 3360, 4320, 5760, 6720, 7680};
    static constexpr int boxWidths[] = {855, 855, 1335, 855, 855, 1335};
    for (int k = 0; k < MonthTable::ColumnCount; ++k)
        顯示選項[k]->setGeometry(TwipsRect(boxLefts[k], 285, boxWidths[k], 240));
    // Ends level with the file list: 600 + 6180 = 240 + 6540 = 6780 twips in the low layout, 8940
    // in the tall one. Both stay above buttonTop, so the heights have to be changed together.
    紀錄清單->setGeometry(TwipsRect(2400, 600, 9375, compact ? 6180 : 8340));
    轉至Excel->setGeometry(TwipsRect(9240, 240, 315, 315));
    視窗縮小->setGeometry(TwipsRect(11160, 120, 315, 315));
    離開功能->setGeometry(TwipsRect(11520, 120, 315, 315));
    const int buttonTop = compact ? 6880 : 9120;
    列印->setGeometry(TwipsRect(240, buttonTop, 735, 855));
    查詢->setGeometry(TwipsRect(960, buttonTop, 735, 855));
    離開->setGeometry(TwipsRect(1680, buttonTop, 615, 855));
    搜尋->setGeometry(TwipsRect(2400, buttonTop, 735, 855));
    // Takes the place of the record list exactly, so the list must have its geometry first.
    搜尋視窗->setGeometry(紀錄清單->geometry());
    查詢視窗->setGeometry(TwipsRect(2400, compact ? 6840 : 9120, 9375, 855));
    LoadLooks(列印, QStringLiteral("print"));
    LoadLooks(查詢, QStringLiteral("query"));
    LoadLooks(離開, QStringLiteral("back"));
    LoadLooks(搜尋, QStringLiteral("search"));
}

// Needs the final size of the window, so it runs after 視窗版面.
void A_2::框線() {
    m_frame->drawFrame(FrameOutlines);
    m_printFrame->drawFrame(FrameOutlines);
}

// The lines are added in the order of m_entries, so a row of the list is also an index into
// m_entries. Reading, search hits and the check for changed files rely on this: sorting or
// filtering one without the other would open the wrong month.
void A_2::填入檔案清單() {
    m_entries = ListMonthFiles(m_store, m_ctx.today().year());
    QStringList names;
    names.reserve(m_entries.size());
    for (const MonthEntry& entry : m_entries)
        names.append(entry.entry);
    檔案清單->addItems(names);
    if (m_entries.isEmpty())
        m_ctx.box().tell(QStringLiteral("問題提示"), QStringLiteral("查無紀錄資料"), MessageIcon::Exclamation);
}

// Choosing a month ends a query or a search in progress, as the month is about to take over the
// record list.
void A_2::檔案清單_Click() {
    查詢視窗->hide();
    搜尋視窗->hide();
    讀取檔案.start();
}

void A_2::讀取檔案_Timer() {
    const int row = 檔案清單->currentRow();
    // currentRow() is -1 while no month is chosen.
    if (row < 0 || row >= m_entries.size())
        return;
    const MonthEntry& entry = m_entries.at(row);
    // The list was made when the window opened: the file may have gone since. The window then stays as it was.
    if (!m_store.MonthFileExists(entry.yearText, entry.monthText)) {
        // The search hit is dropped with the failed reading; otherwise a later layout could select
        // a line for it.
        m_selectAfterLayout = {};
        m_ctx.box().tell(
            QStringLiteral("問題提示"),
            QStringLiteral("找不到 [ %1 ] 的紀錄檔案，它可能已被移除或改名，無法讀取資料").arg(entry.entry),
            MessageIcon::Exclamation);
        return;
    }
    // Read into a local table, so that a failure leaves m_month and the list as they were.
    MonthLines table;
    FileError error;
    FileStamp stamp;
    ReadMonthLines(m_store, entry.yearText, entry.monthText, table, &error, &stamp);
    if (error) {
        m_selectAfterLayout = {};
        m_ctx.box().tell(QStringLiteral("問題提示"),
                         QStringLiteral("無法讀取 [ %1 ] 的資料，請確認檔案沒有被其他程式鎖住").arg(entry.entry),
                         MessageIcon::Exclamation);
        return;
    }
    m_undecodableNotice.afterReading(m_ctx.box(), entry.yearText, entry.monthText, table.undecodable());
    m_month = std::move(table);
    m_monthRead = true;
    // The path and the stamp belong to the month just taken over: checkShownMonth compares the
    // file with them to tell whether it has changed. The path has to be set before
    // watchShownMonth, which watches it.
    m_shownPath = m_store.MonthFilePath(entry.yearText, entry.monthText);
    m_shownStamp = stamp;
    watchShownMonth();
    自動排列.start();
}

void A_2::自動排列_Timer() {
    // Before any month has been read there is nothing to lay out: the list stays empty and 列印 disabled.
    if (!m_monthRead)
        return;
    showTable(m_month);
    // Kept apart from m_month, which the next reading replaces before its layout has run: a click
    // in between still picks from the lines on screen.
    m_listedTable = m_month;
    m_listShowsQuery = false;
    列印->setEnabled(true);
    // Taken out in any case, so a search hit is used for one layout at most.
    const PendingSelection pending = std::exchange(m_selectAfterLayout, {});
    // The row is compared because another month may have been chosen since the hit was opened.
    if (pending.record >= 0 && pending.row == 檔案清單->currentRow()) {
        const int count = m_lines->rowCount();
        // The list runs from the bottom up under the title line. With 10 records there are 11
        // lines: record 0 is at position 10, record 9 at position 1.
        const int position = count - 1 - pending.record;
        // The file may have lost records since the search: then nothing is selected.
        if (position >= 1 && position < count) {
            // This emits selectionChanged at once, and 紀錄清單_Click then picks from m_listedTable,
            // which therefore has to be set already.
            紀錄清單->setCurrentIndex(m_lines->index(position));
            紀錄清單->scrollTo(m_lines->index(position), QAbstractItemView::PositionAtCenter);
        }
    }
    // Comes last, so a row kept by checkShownMonth wins over a search hit.
    keepListedRow();
}

// Leaves m_month alone, so the whole month is still there for the next query.
void A_2::陣列自動排列_Timer() {
    showTable(m_query);
    m_listedTable = m_query;
    m_listShowsQuery = true;
}

void A_2::顯示選項_Click() {
    // The layout follows what the list shows: an open panel that has not queried yet still shows the month.
    if (!查詢視窗->isHidden() && m_listShowsQuery)
        陣列自動排列.start();
    else
        自動排列.start();
}

void A_2::紀錄清單_Click(int position) {
    // With the query panel open the buttons keep the values they name.
    if (!查詢視窗->isHidden() || position < 0)
        return;
    // The line count must be that of the layout made from m_listedTable, because the position is
    // counted back from it to a row.
    const std::optional<QueryValues> values = PickQueryValues(m_listedTable, position, m_lines->rowCount());
    // The title line gives no values and so disables the button; m_values then keeps the earlier
    // pick, which cannot be asked for.
    查詢->setEnabled(values.has_value());
    if (values)
        m_values = *values;
}

void A_2::查詢_Click() {
    // A long value shows cut short on its button; the tooltip holds it whole.
    const auto name = [](QPushButton* button, const QString& value) {
        button->setText(QueryButtonText(value));
        button->setToolTip(button->text());
    };
    name(查詢日期, m_values.day);
    name(查詢所有記錄, m_values.category);
    name(查詢工作項目, m_values.content);
    搜尋視窗->hide(); // the query shows in the record list, which the search panel covers
    查詢視窗->show();
    查詢視窗->raise();
    m_frame->raise();
    // Stays disabled as long as the panel is open, since 紀錄清單_Click returns early then. Picking a
    // record after that enables it again.
    查詢->setEnabled(false);
}

// Filters the month and not the lines on screen, so a second query does not search within the
// result of the first.
void A_2::查詢依欄位(int column, const QString& value) {
    m_query = RunQuery(m_month, column, value);
    陣列自動排列.start();
}

// Reading the file again brings the month back in place of the query result; the layout that
// follows also resets m_listShowsQuery.
void A_2::關閉1_Click() {
    查詢視窗->hide();
    讀取檔案.start();
}

void A_2::離開_Click() {
    // Called while this window is still open: by default Qt ends the program when its last window
    // closes.
    m_showMenu();
    close();
}

void A_2::開啟搜尋結果(const SearchHit& hit) {
    // Has to be spelled exactly as the entries of ListMonthFiles: "2006年" and "3月" give
    // "2006年3月份支出記錄".
    const QString entry = hit.yearText + hit.monthText + QStringLiteral("份支出記錄");
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).entry != entry)
            continue;
        // Stored before the row changes, because setCurrentRow can already start the reading
        // through itemSelectionChanged.
        m_selectAfterLayout = {row, hit.record};
        檔案清單->setCurrentRow(row);
        // Called explicitly, since setCurrentRow emits nothing when the month is already the
        // chosen one.
        檔案清單_Click();
        return;
    }
    // The list of month files is made when the window opens; a month made since is not in it.
    m_ctx.box().tell(QStringLiteral("問題提示"),
                     QStringLiteral("[ %1 ] 不在檔案清單中，請重新開啟本視窗後再試").arg(entry),
                     MessageIcon::Exclamation);
}

void A_2::轉至Excel_MouseUp() {
    // An open search panel covers the list, so its result is copied instead.
    if (搜尋視窗->isVisible()) {
        搜尋視窗->copyResult();
        return;
    }
    const QString title = QStringLiteral("載入完成 提示");
    if (m_month.recordCount() == 0) {
        m_ctx.box().tell(title, QStringLiteral("清單中查無顯示資料無法將記憶載入 Excel 中"), MessageIcon::Exclamation);
        return;
    }
    // Takes the whole of m_month in the ticked columns, also while the list shows a query result.
    const QString text = ExportText(m_month, tickedColumns());
    m_ctx.setClipboardTable(text, ExportHtml(m_month, tickedColumns()));
    // A clipboard held by another program refuses the text: say so rather than announce a copy that did not happen.
    if (m_ctx.clipboardText() != text) {
        m_ctx.box().tell(QStringLiteral("問題提示"),
                         QStringLiteral("無法將資料放入剪貼簿，請關閉其他正在使用剪貼簿的程式後再試一次"),
                         MessageIcon::Critical);
        return;
    }
    m_ctx.box().tell(title,
                     QStringLiteral("完成記憶載入，請開啟 Excel 程式後，在表單處點擊滑鼠右鍵，貼上即可將完成轉移"),
                     MessageIcon::Exclamation);
}

ShownColumns A_2::tickedColumns() const {
    ShownColumns shown{};
    for (int k = 0; k < MonthTable::ColumnCount; ++k)
        shown[k] = 顯示選項[k]->isChecked();
    return shown;
}

// The ticks are read here and not when the step was started, so the latest ones count.
void A_2::showTable(MonthLines& table) {
    const MonthLines::Layout layout = table.layOut(tickedColumns());
    m_lines->showMonth(table, layout);
}

QStringList A_2::listedLines() const {
    // The print panel gets its lines here, and a visible search result goes before the list that
    // it covers.
    if (搜尋視窗->isVisible())
        return 搜尋視窗->lines();
    return m_lines->lines();
}

// With mouse tracking on, moves arrive without a button held down. 視窗縮小 and 離開功能 keep the pressed
// look after they act, and this is where they lose it.
void A_2::mouseMoveEvent(QMouseEvent* event) {
    if (OnBareBackground(this, event->position().toPoint())) {
        for (PictureButton* button : {轉至Excel, 視窗縮小, 離開功能})
            button->setLook(PictureButton::Look::Normal);
    }
    QWidget::mouseMoveEvent(event);
}

void A_2::closeEvent(QCloseEvent* event) {
    // A step still waiting would otherwise read a file or show a message after the window has
    // closed.
    讀取檔案.stop();
    自動排列.stop();
    陣列自動排列.stop();
    QWidget::closeEvent(event);
}
