/*
 * Lets the user search every month file from a panel laid over the record list, without blocking
 * the window. The controls are turned into SearchCriteria, a MonthSearch is built from them, and a
 * zero-interval timer drives it through runSlice until it is done. Opening the panel uses the same
 * path to gather the categories, with m_gatheringCategories telling the two runs apart. m_search
 * exists only while one of them is under way, so it also serves as the busy flag. The finished
 * result is kept in m_result, which listing, opening and copying all read; list row 0 is the
 * title, so row n shows hit n - 1.
 */
#include "search_panel.h"

#include "accessible.h"
#include "app_context.h"
#include "cell_text.h"
#include "fonts.h"
#include "month_list_model.h"
#include "numbers.h"
#include "picture_button.h"
#include "twips.h"
#include "window_frame.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace {

const QColor WindowBlue(142, 171, 255);
const QString ProblemTitle = QStringLiteral("問題提示");

// The parent owns the widget through Qt, so callers keep plain pointers and delete nothing.
template <typename W> W* Make(QWidget* parent, const QString& name, const QRect& place) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

void MakeLabel(QWidget* parent, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
}

// An amount box: empty for an open end, otherwise a number.
std::optional<double> AmountOf(const QLineEdit* box, bool* ok) {
    const QString text = box->text().trimmed();
    *ok = true;
    // Empty is a valid answer: ok stays true, and the missing value means no limit at this end.
    if (text.isEmpty())
        return std::nullopt;
    bool parsed = false;
    // Folding first lets full-width digits count as a number, and dropping commas accepts grouped
    // amounts: "1,200" is read as 1200.
    const double value = FoldForSearch(text).remove(u',').toDouble(&parsed);
    if (!parsed || !std::isfinite(value)) {
        *ok = false;
        return std::nullopt;
    }
    return value;
}

} // namespace

SearchPanel::SearchPanel(AppContext& ctx, const RecordStore& store, OpenHit openHit, QWidget* parent)
    : FrameBox(QStringLiteral("搜尋功能"), parent), m_ctx(ctx), m_store(store), m_openHit(std::move(openHit)) {
    buildControls();
    // The timer is a member as well as a child. Members are destroyed before the QWidget base
    // deletes its children, and the timer then takes itself off the child list, so it is not
    // deleted twice.
    m_slices.setParent(this);
    m_slices.setObjectName(QStringLiteral("搜尋進行"));
    // With interval 0 the timer fires again as soon as the event loop has dealt with what is
    // waiting, so input and painting get their turn between slices.
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &SearchPanel::runSlice);
    hide();
}

void SearchPanel::buildControls() {
    setObjectName(QStringLiteral("搜尋視窗"));
    setFont(FaceFont(PMingLiU, 12));
    setAutoFillBackground(true);
    SetColour(this, QPalette::Window, WindowBlue);
    SetColour(this, QPalette::WindowText, QColor(0, 0, 255));

    const QFont small = FaceFont(PMingLiU, 9.75);
    const auto labelled = [this](const QString& text, const QRect& place) { MakeLabel(this, text, place); };
    labelled(QStringLiteral("搜尋文字"), TwipsRect(120, 360, 960, 315));
    搜尋文字 = Make<QLineEdit>(this, QStringLiteral("搜尋文字"), TwipsRect(1080, 360, 3000, 315));
    labelled(QStringLiteral("位於"), TwipsRect(4200, 360, 480, 315));
    搜尋欄位 = Make<QComboBox>(this, QStringLiteral("搜尋欄位"), TwipsRect(4680, 360, 1500, 315));
    // The order must match SearchCriteria::TextField, because 搜尋_Click casts the index straight to
    // it: index 2, 開支內容, becomes Content.
    搜尋欄位->addItems(
        {QStringLiteral("全部欄位"), QStringLiteral("類別"), QStringLiteral("開支內容"), QStringLiteral("備註")});
    搜尋欄位->setToolTip(QStringLiteral("全部欄位：類別、開支內容、金額與備註"));

    labelled(QStringLiteral("類別"), TwipsRect(120, 780, 960, 315));
    搜尋類別 = Make<QComboBox>(this, QStringLiteral("搜尋類別"), TwipsRect(1080, 780, 2040, 315));
    // Index 0 stands for no restriction; both the search and the refilling of this list rely on it
    // staying first.
    搜尋類別->addItem(QStringLiteral("全部類別"));
    labelled(QStringLiteral("金額"), TwipsRect(3240, 780, 480, 315));
    最低金額 = Make<QLineEdit>(this, QStringLiteral("最低金額"), TwipsRect(3720, 780, 1080, 315));
    labelled(QStringLiteral("至"), TwipsRect(4860, 780, 300, 315));
    最高金額 = Make<QLineEdit>(this, QStringLiteral("最高金額"), TwipsRect(5160, 780, 1080, 315));

    labelled(QStringLiteral("月份"), TwipsRect(120, 1200, 960, 315));
    起始年 = Make<QComboBox>(this, QStringLiteral("起始年"), TwipsRect(1080, 1200, 1080, 315));
    起始月 = Make<QComboBox>(this, QStringLiteral("起始月"), TwipsRect(2220, 1200, 780, 315));
    labelled(QStringLiteral("至"), TwipsRect(3060, 1200, 300, 315));
    結束年 = Make<QComboBox>(this, QStringLiteral("結束年"), TwipsRect(3360, 1200, 1080, 315));
    結束月 = Make<QComboBox>(this, QStringLiteral("結束月"), TwipsRect(4500, 1200, 780, 315));
    // The months are fixed, so they are filled once here; the years depend on the files and are
    // filled by fillSpan on each opening.
    for (QComboBox* box : {起始月, 結束月})
        for (int month = 1; month <= 12; ++month)
            box->addItem(MonthText(month));
    // This reaches only the direct children made so far. The buttons and the list come later and
    // set their own fonts, so moving this loop below them would override those.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setFont(small);

    開始搜尋 = Make<QPushButton>(this, QStringLiteral("開始搜尋"), TwipsRect(6480, 300, 1080, 420));
    開始搜尋->setText(QStringLiteral("搜尋"));
    開啟 = Make<QPushButton>(this, QStringLiteral("開啟"), TwipsRect(7620, 300, 1080, 420));
    開啟->setText(QStringLiteral("開啟"));
    開啟->setToolTip(QStringLiteral("開啟所選記錄的月份"));
    開啟->setEnabled(false);
    for (QPushButton* button : {開始搜尋, 開啟}) {
        button->setFont(FaceFont(PMingLiU, 12));
        SetColour(button, QPalette::ButtonText, Qt::black);
    }
    關閉2 = Make<PictureButton>(this, QStringLiteral("關閉2"), TwipsRect(8760, 240, 495, 495));
    關閉2->setToolTip(QStringLiteral("關閉搜尋"));
    關閉2->setAccessibleName(QStringLiteral("關閉搜尋"));
    const QString base = QStringLiteral(":/browser/close_query");
    關閉2->setLooks(base + QStringLiteral(".svg"), base + QStringLiteral("_lit.svg"),
                    base + QStringLiteral("_pressed.svg"), base + QStringLiteral("_disabled.svg"));

    搜尋結果 = new QListView(this);
    搜尋結果->setObjectName(QStringLiteral("搜尋結果"));
    搜尋結果->setAccessibleName(QStringLiteral("搜尋結果"));
    搜尋結果->setFont(FaceFont(MingLiU, 9));
    搜尋結果->setUniformItemSizes(true);
    搜尋結果->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetColour(搜尋結果, QPalette::Base, QColor(212, 255, 212));
    SetColour(搜尋結果, QPalette::Text, QColor(0, 122, 185));
    m_lines = new MonthListModel(搜尋結果);
    搜尋結果->setModel(m_lines);
    // Fitted to the list's width as the record list is: the columns of the result's lines come with them.
    搜尋結果->setItemDelegate(new CellLineDelegate(搜尋結果));
    搜尋結果->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    搜尋摘要 = Make<QLabel>(this, QStringLiteral("搜尋摘要"), QRect());
    搜尋摘要->setFont(small);
    搜尋摘要->setWordWrap(true);

    NameControlsForReader(this, {{u"搜尋文字", u"搜尋文字"},
                                 {u"搜尋欄位", u"搜尋的欄位"},
                                 {u"搜尋類別", u"搜尋類別"},
                                 {u"最低金額", u"最低金額"},
                                 {u"最高金額", u"最高金額"},
                                 {u"起始年", u"起始年份"},
                                 {u"起始月", u"起始月份"},
                                 {u"結束年", u"結束年份"},
                                 {u"結束月", u"結束月份"}});

    connect(開始搜尋, &QPushButton::clicked, this, &SearchPanel::搜尋_Click);
    connect(搜尋文字, &QLineEdit::returnPressed, this, &SearchPanel::搜尋_Click);
    connect(開啟, &QPushButton::clicked, this, &SearchPanel::開啟_Click);
    connect(搜尋結果, &QAbstractItemView::doubleClicked, this, &SearchPanel::開啟_Click);
    // This must come after setModel, which gives the view a new selection model; a connection to
    // the earlier one would not follow the rows. With three hits, rows 1 to 3 enable the button,
    // while row 0, the title, and -1, no row, do not.
    connect(搜尋結果->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& row) {
        開啟->setEnabled(!searching() && row.row() >= 1 && row.row() <= m_result.hits.size());
    });
    connect(關閉2, &QAbstractButton::clicked, this, [this] {
        // A search cut short leaves the last finished result as it was.
        m_slices.stop();
        m_search.reset();
        // The summary may still say that a search is running. It goes back to that of the last
        // finished result, or to nothing when no result has been listed yet.
        showSummary(m_lines->rowCount() > 0 ? SearchSummary(m_result) : QString());
        開始搜尋->setEnabled(true);
        hide();
    });
}

void SearchPanel::resizeEvent(QResizeEvent* event) {
    FrameBox::resizeEvent(event);
    layOutResult();
}

// Divides the space below the criteria between the list and the summary. It runs on every resize
// and every change of the summary text, since both alter the height the text needs.
void SearchPanel::layOutResult() {
    // Only the left and top of this rectangle are used; width and height follow the panel's
    // present size.
    const QRect list = TwipsRect(120, 1620, 9135, 0);
    const int margin = list.left();
    const int width = this->width() - 2 * margin;
    const int room = height() - list.top() - margin;
    // The summary takes the lines its text needs (many months may be named), from two up to a third of the room;
    // the list keeps the rest. A text longer still can be read whole in its tip.
    const int least = TwipsSize(0, 480).height();
    const int needed = 搜尋摘要->heightForWidth(width);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With a least height of 32, a room of 300 and a text needing 150, the summary gets
    // 100; with a room of 60 it gets 32.
    const int summaryHeight = std::clamp(needed, least, std::max(least, room / 3));
    搜尋摘要->setToolTip(needed > summaryHeight ? 搜尋摘要->text() : QString());
    搜尋結果->setGeometry(margin, list.top(), width, room - summaryHeight);
    // Half the margin separates list and summary and half lies below. In a panel 400 high with
    // margin 8 and a summary of 40, the list ends at 352 and the summary runs from 356 to 396.
    搜尋摘要->setGeometry(margin, height() - summaryHeight - margin / 2, width, summaryHeight);
}

void SearchPanel::showSummary(const QString& text) {
    搜尋摘要->setText(text);
    // The text must be set before this, because the layout measures the label's current text.
    layOutResult();
}

// The list is asked for at each call, so a search works on the months as they are when it starts,
// not as they were when the panel opened.
QList<MonthEntry> SearchPanel::monthFiles() const {
    return ListMonthFiles(m_store, m_ctx.today().year());
}

// Sets the span anew on each opening, replacing what was chosen before. Without month files it
// runs from January to December of the current year.
void SearchPanel::fillSpan() {
    const QList<MonthEntry> months = monthFiles();
    const int lastYear = m_ctx.today().year();
    int firstYear = lastYear;
    int firstMonth = 1, endYear = lastYear, endMonth = 12;
    if (!months.isEmpty()) {
        // Relies on the entries being in month order and on each naming a real month, since the
        // key is dereferenced unchecked.
        const int first = *MonthKey(months.first().yearText, months.first().monthText);
        const int last = *MonthKey(months.last().yearText, months.last().monthText);
        // Undoes MonthKey: 2013年3月 is 2013 * 12 + 2 = 24158, which gives back year 2013 and, from
        // remainder 2, month 3.
        firstYear = first / 12;
        firstMonth = first % 12 + 1;
        endYear = last / 12;
        endMonth = last % 12 + 1;
    }
    for (QComboBox* box : {起始年, 結束年}) {
        box->clear();
        for (int year = firstYear; year <= lastYear; ++year)
            box->addItem(YearText(year));
    }
    起始年->setCurrentText(YearText(firstYear));
    起始月->setCurrentIndex(firstMonth - 1);
    結束年->setCurrentText(YearText(endYear));
    結束月->setCurrentIndex(endMonth - 1);
}

void SearchPanel::open() {
    fillSpan();
    show();
    raise();
    搜尋文字->setFocus();
    // A run already under way keeps going; it holds its own copy of the criteria, so refilling the
    // span above does not affect it.
    if (searching())
        return;
    // The categories that occur, gathered between events like a search, so that opening never waits for them.
    m_gatheringCategories = true;
    m_search = std::make_unique<MonthSearch>(m_store, monthFiles(), SearchCriteria{});
    m_search->gatherCategoriesOnly();
    // runSlice enables the button again when the gathering ends, and closing the panel does so
    // when it is cut short.
    開始搜尋->setEnabled(false);
    m_slices.start();
}

// Also true while categories are being gathered, so no hit can be opened during that time either.
bool SearchPanel::searching() const {
    return m_search != nullptr;
}

// Everything is checked before any state changes, so refused input leaves the last result, its
// summary and any run in progress untouched.
void SearchPanel::搜尋_Click() {
    bool lowOk = false, highOk = false;
    SearchCriteria criteria;
    criteria.lowest = AmountOf(最低金額, &lowOk);
    criteria.highest = AmountOf(最高金額, &highOk);
    if (!lowOk || !highOk) {
        m_ctx.box().tell(ProblemTitle, QStringLiteral("金額範圍必須是數字，或留空表示不限"), MessageIcon::Exclamation);
        return;
    }
    criteria.text = 搜尋文字->text();
    criteria.field = SearchCriteria::TextField(搜尋欄位->currentIndex());
    if (搜尋類別->currentIndex() > 0)
        criteria.category = 搜尋類別->currentText();
    criteria.fromMonth = MonthKey(起始年->currentText(), 起始月->currentText());
    criteria.toMonth = MonthKey(結束年->currentText(), 結束月->currentText());
    if (criteria.fromMonth && criteria.toMonth && *criteria.fromMonth > *criteria.toMonth) {
        m_ctx.box().tell(ProblemTitle, QStringLiteral("起始月份不可晚於結束月份"), MessageIcon::Exclamation);
        return;
    }
    // Enter in the text box gets here even while the button is disabled. The new search then
    // replaces a gathering under way, and without this reset runSlice would take its result for a
    // list of categories.
    m_gatheringCategories = false;
    m_search = std::make_unique<MonthSearch>(m_store, monthFiles(), std::move(criteria));
    開始搜尋->setEnabled(false);
    // The list still shows the previous result until this search ends.
    開啟->setEnabled(false);
    showSummary(QStringLiteral("搜尋中…"));
    m_slices.start();
}

void SearchPanel::runSlice() {
    if (!m_search) {
        m_slices.stop();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    // The time is checked only between files: a month once begun is finished, so one large file
    // can exceed the slice.
    while (!m_search->done() && slice.elapsed() < SliceMilliseconds)
        m_search->step();
    // The timer keeps running, and the next tick carries on with the next file.
    if (!m_search->done())
        return;
    m_slices.stop();
    // Taking the search out of m_search makes searching() false before the result is shown, so
    // handlers set off by that already see an idle panel. The local keeps the search alive until
    // its result has been copied.
    const std::unique_ptr<MonthSearch> search = std::move(m_search);
    開始搜尋->setEnabled(true);
    if (!m_gatheringCategories) {
        m_result = search->result();
        showResult();
        return;
    }
    m_gatheringCategories = false;
    const QStringList categories = search->result().categories;
    // The choice of categories follows the files as this opening found them; a chosen one stays chosen.
    const QString chosen = 搜尋類別->currentIndex() > 0 ? 搜尋類別->currentText() : QString();
    QStringList sorted = categories;
    // Records without a category would otherwise add a blank choice. The others keep the order in
    // which the files first have them.
    sorted.removeAll(QString());
    搜尋類別->clear();
    搜尋類別->addItem(QStringLiteral("全部類別"));
    搜尋類別->addItems(sorted);
    if (!chosen.isEmpty()) {
        // A chosen category that no longer occurs in the files is added back, so the user's choice
        // does not silently turn into all categories.
        if (搜尋類別->findText(chosen, Qt::MatchExactly) < 0)
            搜尋類別->addItem(chosen);
        搜尋類別->setCurrentText(chosen);
    }
}

void SearchPanel::showResult() {
    LineColumns columns;
    const QStringList lines = SearchLines(m_result, &columns);
    m_lines->showText(lines, columns);
    showSummary(SearchSummary(m_result));
    // The lines are new, so a hit has to be chosen again before it can be opened.
    開啟->setEnabled(false);
}

void SearchPanel::開啟_Click() {
    const int row = 搜尋結果->currentIndex().row();
    // Double-clicks come here without passing through the button's enabled state, so the same
    // conditions are checked again.
    if (searching() || row < 1 || row > m_result.hits.size())
        return;
    // The hit is copied, so it stays valid even if the handler causes m_result to be replaced.
    const SearchHit hit = m_result.hits.at(row - 1);
    hide();
    m_openHit(hit);
}

QStringList SearchPanel::lines() const {
    return m_lines->lines();
}

// Copies the last finished result, even while another search is running.
void SearchPanel::copyResult() {
    const QString title = QStringLiteral("載入完成 提示");
    if (m_result.hits.isEmpty()) {
        m_ctx.box().tell(title, QStringLiteral("清單中查無顯示資料無法將記憶載入 Excel 中"), MessageIcon::Exclamation);
        return;
    }
    const QString text = SearchExportText(m_result);
    m_ctx.setClipboardTable(text, SearchExportHtml(m_result));
    // Reading the text back shows whether it really arrived; another program holding the clipboard
    // can keep it from being set.
    if (m_ctx.clipboardText() != text) {
        m_ctx.box().tell(ProblemTitle, QStringLiteral("無法將資料放入剪貼簿，請關閉其他正在使用剪貼簿的程式後再試一次"),
                         MessageIcon::Critical);
        return;
    }
    m_ctx.box().tell(title,
                     QStringLiteral("完成記憶載入，請開啟 Excel 程式後，在表單處點擊滑鼠右鍵，貼上即可將完成轉移"),
                     MessageIcon::Exclamation);
}
