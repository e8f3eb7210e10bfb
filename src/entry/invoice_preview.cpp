/*
 * Shows the invoices of one file in an editable table and hands the ticked ones to the import.
 * OpenInvoiceFile tests, reads and plans the file, and builds the window only when there is a row
 * to show. From then on m_rows holds the truth and the table mirrors it, table row r standing for
 * m_rows[r]. A user's edit goes through cellChanged or categoryChosen into the InvoiceImport
 * functions, and refreshRow and refreshTotal then write the result back to the screen. m_filling
 * is set while code writes cells, so that those writes are not taken for edits.
 */
#include "invoice_preview.h"

#include "app_context.h"
#include "entry_rules.h"
#include "entry_widgets.h"
#include "filter_validator.h"
#include "fonts.h"
#include "frame_box.h"
#include "kept_drawing.h"
#include "picture_button.h"
#include "twips.h"
#include "window_frame.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

const QColor WindowColour(105, 200, 250);
const QColor MarkedColour(255, 192, 192);
const QColor RecordedText(120, 120, 120);
const QColor NoteText(176, 0, 0);
// In bytes: 20,971,520. The test in OpenInvoiceFile is a plain "greater than", so a file of
// exactly this size still passes.
constexpr qint64 LargestFile = 20 * 1024 * 1024;

const QString TableStyle = QStringLiteral(
    "QTableWidget { background: rgb(252,255,252); alternate-background-color: rgb(232,246,255);"
    " gridline-color: rgb(190,210,225); border: 1px solid rgb(70,110,150); }"
    "QHeaderView::section { background: rgb(226,234,242); color: rgb(0,0,128); border: 0px;"
    " border-right: 1px solid rgb(190,205,220); border-bottom: 1px solid rgb(150,165,180); padding: 2px 4px; }"
    "QTableWidget QComboBox { background: rgb(255,255,192); border: 1px solid rgb(150,165,180); padding-left: 3px; }");

// The description and the amount are edited under the same filters as the entry boxes.
class EditDelegate final : public QStyledItemDelegate {
public:
    // `limit` is the number of characters that may be typed, and `filter` is handed to the
    // validator of each editor made.
    EditDelegate(int limit, std::function<QString(QStringView)> filter, QObject* parent)
        : QStyledItemDelegate(parent), m_limit(limit), m_filter(std::move(filter)) {}

    // The view asks for a new editor each time a cell is opened. The validator is a child of the
    // box and goes away with it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QLineEdit(parent);
        LimitTyping(box, m_limit);
        box->setValidator(new FilterValidator(m_filter, box));
        return box;
    }
    // The cast holds because createEditor above makes nothing but a QLineEdit; another kind of
    // editor there would need a change here too.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        SetWholeText(static_cast<QLineEdit*>(editor), index.data(Qt::EditRole).toString());
    }

private:
    int m_limit;
    std::function<QString(QStringView)> m_filter;
};

// Keeps ASCII 0 to 9 and drops the rest, signs, points and full-width digits included: "1,250元"
// becomes "1250". An amount typed in the table can therefore not be negative or fractional.
QString Digits(QStringView text) {
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

QString ItemsText(const EInvoice& invoice) {
    QStringList names;
    for (const EInvoiceItem& item : invoice.items)
        names.append(item.name);
    return names.join(QStringLiteral("、"));
}

// One line per item. The amount is shown as the text the invoice holds, with no reformatting; an
// invoice without items gives an empty tip.
QString ItemsTip(const EInvoice& invoice) {
    QStringList lines;
    for (const EInvoiceItem& item : invoice.items)
        lines.append(item.name + QStringLiteral("　") + item.amount + QStringLiteral(" 元"));
    return lines.join(u'\n');
}

} // namespace

// The order of the calls matters: buildControls makes the table, the total label, the button and
// m_drawing, which the later steps use. `plan.rows` has been moved into m_rows by then, so only
// the counts `voided` and `cutLine` of `plan` may still be read.
InvoicePreview::InvoicePreview(AppContext& ctx, RecordStore& store, InvoiceImport::Plan plan, QStringList categories,
                               const QString& fileName, std::function<void(const InvoiceImport::Outcome&)> done,
                               QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_store(store), m_rows(std::move(plan.rows)), m_categories(std::move(categories)),
      m_done(std::move(done)) {
    setObjectName(QStringLiteral("發票匯入"));
    buildControls(fileName, plan);
    fillTable();
    refreshTotal();
    m_drawing->drawFrame({{0, QColor(0, 19, 140)}, {15, QColor(255, 255, 255)}});
    PlaceOnScreen(this);
}

void InvoicePreview::buildControls(const QString& fileName, const InvoiceImport::Plan& plan) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Blocks the parent window while this one is open, though show() returns at once; the result
    // comes back through m_done and not as a return value.
    setWindowModality(Qt::WindowModal);
    // The window deletes itself once closed, so nobody else deletes it, and a pointer to it must
    // not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("匯入發票"));
    resize(TwipsSize(14400, 9000));
    setFont(FaceFont(PMingLiU, 9.75));
    SetColour(this, QPalette::Window, WindowColour);
    setAutoFillBackground(true);

    auto* title = new QLabel(QStringLiteral("匯入電子發票"), this);
    title->setObjectName(QStringLiteral("標題"));
    title->setFont(FaceFont(PMingLiU, 14, true));
    SetColour(title, QPalette::WindowText, QColor(0, 0, 160));
    title->setGeometry(TwipsRect(240, 150, 4000, 420));

    auto* close = new PictureButton(this);
    close->setObjectName(QStringLiteral("關閉功能"));
    close->setToolTip(QStringLiteral("取消"));
    // The left edge works out at 13935 twips, which leaves a margin of 150 to the right of the
    // button, the same as above it.
    close->setGeometry(TwipsRect(14400 - 315 - 150, 150, 315, 315));
    close->setLibraryLooks(QStringLiteral("關閉"));
    connect(close, &QAbstractButton::clicked, this, [this] { 取消_Click(); });

    // Counted from m_rows, since the plan's own list has already been moved away.
    int recorded = 0;
    for (const InvoiceImport::Row& row : m_rows)
        recorded += row.recorded ? 1 : 0;
    // The number covers the whole file: 12 rows and 2 voided invoices read as 14, and the parts
    // added below say how many are voided or already recorded.
    QString info = QStringLiteral("檔案：%1　　發票 %2 張").arg(fileName).arg(m_rows.size() + plan.voided);
    if (plan.voided > 0)
        info += QStringLiteral("，作廢 %1 張不列出").arg(plan.voided);
    if (recorded > 0)
        info += QStringLiteral("，已記錄過 %1 張").arg(recorded);
    auto* about = new QLabel(info, this);
    about->setObjectName(QStringLiteral("檔案說明"));
    SetColour(about, QPalette::WindowText, QColor(0, 0, 96));
    about->setGeometry(TwipsRect(240, 630, 13900, 285));

    auto* frame = new FrameBox(QStringLiteral("發票清單"), this, FrameBox::Style::Blue);
    frame->setObjectName(QStringLiteral("發票框"));
    frame->setGeometry(TwipsRect(150, 930, 14100, 6540));

    // Rows are neither added, removed nor sorted after this. The handlers rely on it, because they
    // use a table row directly as an index into m_rows.
    發票清單 = new QTableWidget(int(m_rows.size()), ColumnCount, frame);
    發票清單->setObjectName(QStringLiteral("發票清單"));
    發票清單->setGeometry(TwipsRect(120, 270, 13860, 6150));
    發票清單->setFont(FaceFont(PMingLiU, 10.5));
    發票清單->setStyleSheet(TableStyle);
    發票清單->setAlternatingRowColors(true);
    發票清單->setSelectionMode(QAbstractItemView::NoSelection);
    發票清單->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    發票清單->verticalHeader()->hide();
    發票清單->verticalHeader()->setDefaultSectionSize(26);
    發票清單->setHorizontalHeaderLabels({QStringLiteral("匯入"), QStringLiteral("日期"), QStringLiteral("商店"),
                                         QStringLiteral("金額"), QStringLiteral("品項"), QStringLiteral("開支種類"),
                                         QStringLiteral("開支內容"), QStringLiteral("備註"), QStringLiteral("說明")});
    發票清單->horizontalHeaderItem(Remark)->setToolTip(QStringLiteral("每筆支出的備註是它的發票號碼"));
    QHeaderView* header = 發票清單->horizontalHeader();
    header->setFont(FaceFont(PMingLiU, 9.75, true));
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    // Eight widths for nine columns, in the order of the Column enum. The last one, Note, has none
    // and takes the space left over. A new column needs its width at the matching place.
    const int widths[] = {40, 84, 90, 56, 150, 100, 110, 100};
    for (int c = 0; c < int(std::size(widths)); ++c)
        發票清單->setColumnWidth(c, widths[c]);
    header->setStretchLastSection(true);
    // The table does not take ownership of a column's delegate, so each is made a child of it. The
    // limits of 50 and 10 characters match what Problem::Description and Problem::Amount accept.
    發票清單->setItemDelegateForColumn(Description, new EditDelegate(50, &EntryRules::SafeEntryText, 發票清單));
    發票清單->setItemDelegateForColumn(Amount, new EditDelegate(10, &Digits, 發票清單));
    // Fires for every change to an item in the table, whether made by the user or by code, and for
    // colours and flags as well as text. This is why m_filling is needed.
    connect(發票清單, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { cellChanged(item); });

    匯入合計 = new QLabel(this);
    匯入合計->setObjectName(QStringLiteral("匯入合計"));
    匯入合計->setFont(FaceFont(PMingLiU, 12, true));
    SetColour(匯入合計, QPalette::WindowText, QColor(128, 0, 0));
    匯入合計->setGeometry(TwipsRect(240, 7620, 8400, 360));

    QStringList notes;
    notes.append(
        QStringLiteral("勾選的發票各成一筆支出，記入發票日期的月份；備註為發票號碼，再次匯入時已記錄過的不會重複。"));
    if (plan.cutLine > 0)
        notes.append(
            QStringLiteral("檔案在第 %1 行中斷（可能沒有下載完整），那一行的發票沒有列出。").arg(plan.cutLine));
    // With no categories each box offers only its blank entry, so a row cannot get the category it
    // needs.
    if (m_categories.isEmpty())
        notes.append(QStringLiteral("還沒有開支種類：請先在「開支種類 選擇」新增種類。"));
    auto* note = new QLabel(notes.join(u'\n'), this);
    note->setObjectName(QStringLiteral("匯入說明"));
    note->setWordWrap(true);
    // All notes share one label, so a file that was cut off turns the whole text red, not just its
    // own line.
    SetColour(note, QPalette::WindowText, plan.cutLine > 0 ? NoteText : QColor(0, 0, 96));
    note->setGeometry(TwipsRect(240, 8010, 10200, 840));

    const auto picture = [this](const char16_t* name, const QString& caption, QRect place, const QString& svg) {
        auto* button = new PictureButton(this);
        button->setObjectName(QString::fromUtf16(name));
        button->setText(caption);
        button->setToolTip(caption);
        button->setGeometry(place);
        SetPictureLooks(button, svg);
        return button;
    };
    匯入 = picture(u"匯入", QStringLiteral("匯入"), TwipsRect(11640, 7800, 1455, 855),
                   QStringLiteral(":/entry/import_ok.svg"));
    取消 = picture(u"取消", QStringLiteral("取消"), TwipsRect(13200, 7800, 735, 855),
                   QStringLiteral(":/entry/cancel.svg"));
    connect(匯入, &QAbstractButton::clicked, this, [this] { 匯入_Click(); });
    connect(取消, &QAbstractButton::clicked, this, [this] { 取消_Click(); });

    m_drawing = new KeptDrawing(this);
    // A frameless window has no title bar to move it by.
    EnableDragging(this);
}

// Builds the cells from m_rows. Items already in the table report each change, so m_filling stays
// set for the whole loop.
void InvoicePreview::fillTable() {
    m_filling = true;
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const InvoiceImport::Row& row = m_rows[r];
        // Makes a cell and puts it into the table, which then owns it. Cells are read-only unless
        // `editable` is passed.
        const auto cell = [&](Column column, const QString& text, Qt::Alignment align, bool editable = false) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(align | Qt::AlignVCenter);
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (editable)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            發票清單->setItem(r, column, item);
            return item;
        };
        auto* tick = cell(Tick, QString(), Qt::AlignHCenter);
        tick->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
        cell(Date, row.invoice.date.toString(QStringLiteral("yyyy/MM/dd")), Qt::AlignHCenter);
        auto* seller = cell(Seller, row.seller, Qt::AlignLeft);
        seller->setToolTip(row.invoice.sellerName +
                           (row.invoice.sellerNumber.isEmpty()
                                ? QString()
                                : QStringLiteral("（統編 ") + row.invoice.sellerNumber + QStringLiteral("）")));
        // A recorded invoice cannot be taken again, so its amount, description and category are
        // locked.
        cell(Amount, row.amount, Qt::AlignRight, !row.recorded);
        auto* items = cell(Items, ItemsText(row.invoice), Qt::AlignLeft);
        items->setToolTip(ItemsTip(row.invoice));
        cell(Description, row.description, Qt::AlignLeft, !row.recorded);
        cell(Remark, row.remark, Qt::AlignHCenter);
        cell(Note, QString(), Qt::AlignLeft);

        auto* category = new QComboBox;
        category->setObjectName(QStringLiteral("開支種類(%1)").arg(r));
        category->addItem(QString());
        category->addItems(m_categories);
        // Entry 0 of the box is the blank one, so list positions are shifted by one: the category
        // at index 2 is entry 3. A category that is not found gives -1 and so lands on the blank.
        category->setCurrentIndex(int(m_categories.indexOf(row.category)) + 1);
        category->setEnabled(!row.recorded);
        發票清單->setCellWidget(r, Category, category);
        // Connected after the first entry is set, so that filling the box does not count as a
        // pick. `r` is captured by value and stays right as long as rows keep their places.
        connect(category, &QComboBox::currentTextChanged, this,
                [this, r](const QString& text) { categoryChosen(r, text); });
        // Must come last in the loop: refreshRow uses the tick, amount, description and note items
        // without testing for null.
        refreshRow(r);
    }
    m_filling = false;
}

// Brings one table row into line with m_rows[r]. The earlier value of m_filling is put back at the
// end instead of false, because fillTable calls this in the middle of its own filling.
void InvoicePreview::refreshRow(int r) {
    const bool filling = m_filling;
    m_filling = true;
    InvoiceImport::Row& row = m_rows[r];
    const QDate today = m_ctx.today();
    const InvoiceImport::Problem problem = InvoiceImport::ProblemOf(row, today);
    // A row with a problem never stays ticked, whichever edit led here, so the count and the total
    // leave it out.
    if (problem != InvoiceImport::Problem::None)
        row.ticked = false;
    QTableWidgetItem* tick = 發票清單->item(r, Tick);
    // With no flags the tick box is greyed and cannot be clicked until the problem is gone.
    tick->setFlags(problem == InvoiceImport::Problem::None ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                                                           : Qt::ItemFlags());
    tick->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
    const auto mark = [&](Column column, bool marked) {
        QTableWidgetItem* item = 發票清單->item(r, column);
        item->setBackground(marked ? QBrush(MarkedColour) : QBrush());
    };
    // ProblemOf names only the first problem, so at most one cell is marked: with an empty
    // description and an amount of 0, the description turns pink first and the amount only once
    // that is mended. A missing category is told in the note alone.
    mark(Description, problem == InvoiceImport::Problem::Unstorable || problem == InvoiceImport::Problem::Description);
    mark(Amount, problem == InvoiceImport::Problem::Amount);
    // The Category column holds a widget and no item, hence the null test. An empty brush gives a
    // cell its default colour back.
    for (int c = 0; c < ColumnCount; ++c)
        if (QTableWidgetItem* item = 發票清單->item(r, c))
            item->setForeground(row.recorded ? QBrush(RecordedText) : QBrush());
    QTableWidgetItem* note = 發票清單->item(r, Note);
    note->setText(InvoiceImport::ProblemText(row, today));
    // Has to follow the loop above, which has just reset this cell's colour too.
    note->setForeground(row.recorded ? QBrush(RecordedText) : QBrush(NoteText));
    m_filling = filling;
}

// Ticked rows of 120, 1500 and 80 read as 3 筆 and 1,700 元. The English locale gives the thousands
// commas whatever the system's settings are.
void InvoicePreview::refreshTotal() {
    const int count = InvoiceImport::TickedCount(m_rows);
    const qint64 total = InvoiceImport::TickedTotal(m_rows);
    匯入合計->setText(
        QStringLiteral("將匯入 %1 筆，合計 %2 元").arg(count).arg(QLocale(QLocale::English).toString(total)));
    匯入->setEnabled(count > 0);
}

// Edit may change the tick as well as the edited field, so the whole row and the total are drawn
// again, not just the cell.
void InvoicePreview::changeRow(int r, const std::function<void(InvoiceImport::Row&)>& change) {
    InvoiceImport::Edit(m_rows[r], change, m_ctx.today());
    refreshRow(r);
    refreshTotal();
}

// Takes the user's change of a tick, amount or description into m_rows. Categories come through
// categoryChosen instead, as their cells hold boxes and not items.
void InvoicePreview::cellChanged(QTableWidgetItem* item) {
    if (m_filling)
        return;
    const int r = item->row();
    switch (item->column()) {
    case Tick:
        changeRow(r, [item](InvoiceImport::Row& row) { row.ticked = item->checkState() == Qt::Checked; });
        break;
    case Amount:
        changeRow(r, [item](InvoiceImport::Row& row) { row.amount = item->text().trimmed(); });
        break;
    case Description:
        changeRow(r, [item](InvoiceImport::Row& row) { row.description = item->text(); });
        break;
    default:
        break;
    }
}

// One pick can fill several rows of the same seller and tick them, so each of those is redrawn as
// well as row r, and the total once at the end. The box of row r already shows the pick.
void InvoicePreview::categoryChosen(int r, const QString& category) {
    if (m_filling)
        return;
    for (const int other : InvoiceImport::PickCategory(m_rows, r, category, m_ctx.today())) {
        // The box follows the row without running this again.
        auto* box = static_cast<QComboBox*>(發票清單->cellWidget(other, Category));
        // Without this, setting the box would emit currentTextChanged and start a new pick from
        // that row.
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(int(m_categories.indexOf(category)) + 1);
        refreshRow(other);
    }
    refreshRow(r);
    refreshTotal();
}

// The choices are remembered whatever Apply returned, so a failed write does not lose them; the
// outcome, good or bad, goes to the callback.
void InvoicePreview::匯入_Click() {
    if (InvoiceImport::TickedCount(m_rows) == 0)
        return;
    const InvoiceImport::Outcome outcome = InvoiceImport::Apply(m_store, m_rows, m_ctx.today());
    // The choices of this import preset the next one; a memory that cannot be written costs only that.
    SellerMemory memory = SellerMemory::load(m_store.programFolder());
    InvoiceImport::Remember(m_rows, memory);
    memory.save(m_store.programFolder(), *m_ctx.fileFaults);
    // Copied to a local because close() leads to this window's deletion; after it only locals are
    // used.
    const auto done = m_done;
    close();
    done(outcome);
}

// Shared by the cancel button, the corner button and Escape. The callback is not run, so the
// caller hears nothing of it.
void InvoicePreview::取消_Click() {
    close();
}

// While a cell is being edited its delegate takes Escape first and drops the edit; the window
// closes on an Escape that reaches it here.
void InvoicePreview::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        取消_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

InvoicePreview* OpenInvoiceFile(AppContext& ctx, RecordStore& store, const QStringList& categories, const QString& path,
                                std::function<void(const InvoiceImport::Outcome&)> done, QWidget* parent) {
    const QString title = QStringLiteral("匯入發票");
    const QFileInfo info(path);
    // Also turns away a folder, not just a missing path.
    if (!info.isFile()) {
        ctx.box().tell(title, QStringLiteral("找不到發票檔「%1」。").arg(info.fileName()), MessageIcon::Critical);
        return nullptr;
    }
    // Tested before reading, so that a huge file is never loaded into memory.
    if (info.size() > LargestFile) {
        ctx.box().tell(title, QStringLiteral("「%1」太大（超過 20 MB），不是電子發票檔。").arg(info.fileName()),
                       MessageIcon::Critical);
        return nullptr;
    }
    FileError error;
    const QByteArray bytes = ReadWholeFile(path, &error);
    // The error is tested and not the bytes, since an empty file also gives no bytes; that case is
    // left to ReadEInvoiceFile.
    if (error) {
        ctx.box().tell(title, QStringLiteral("無法讀取發票檔。\n") + error.message, MessageIcon::Critical);
        return nullptr;
    }
    const EInvoiceFile file = ReadEInvoiceFile(bytes);
    if (!file.ok()) {
        ctx.box().tell(title, QStringLiteral("「%1」無法匯入。\n").arg(info.fileName()) + file.error,
                       MessageIcon::Critical);
        return nullptr;
    }
    InvoiceImport::Plan plan =
        InvoiceImport::Prepare(store, file, SellerMemory::load(store.programFolder()), categories, ctx.today());
    // Must stand before the next test, which would otherwise report 0 voided invoices for a file
    // that was cut off before its first one.
    if (plan.rows.isEmpty() && plan.voided == 0) {
        ctx.box().tell(title,
                       QStringLiteral("「%1」在第 %2 行中斷（可能沒有下載完整），沒有可匯入的發票。")
                           .arg(info.fileName())
                           .arg(plan.cutLine),
                       MessageIcon::Exclamation);
        return nullptr;
    }
    if (plan.rows.isEmpty()) {
        ctx.box().tell(
            title,
            QStringLiteral("「%1」的 %2 張發票都已作廢，沒有可匯入的發票。").arg(info.fileName()).arg(plan.voided),
            MessageIcon::Exclamation);
        return nullptr;
    }
    // `plan` and `done` are moved from here on and must not be used again. The preview frees
    // itself on closing, so the caller may keep the pointer only while the window is open.
    auto* preview =
        new InvoicePreview(ctx, store, std::move(plan), categories, info.fileName(), std::move(done), parent);
    preview->show();
    preview->activateWindow();
    return preview;
}
