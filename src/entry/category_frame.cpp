/*
 * Lets the user pick, add, delete and reorder expense categories, with the list widget as the
 * working copy of the category file. Adding writes the file first and changes the list only on
 * success; deleting and moving change the list first, then start a timer whose handler rewrites
 * the file from it. `stamp` ties the two together: a write sends it as the expected state and, on
 * success, takes the new one from the edit. The text box and the list selection follow each other
 * through their change signals.
 */
#include "category_frame.h"

#include "entry_rules.h"
#include "event_hook.h"
#include "filter_validator.h"
#include "fonts.h"
#include "messages.h"
#include "record_store.h"
#include "twips.h"
#include "window_frame.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>

// The hook `updateSaveButtons` has to be set, as it is called without the test that guards the
// other hooks. The list starts empty and is filled by load or reload.
CategoryFrame::CategoryFrame(RecordStore& store, Messages& messages, Hooks hooks, QWidget* parent)
    : FrameBox(QStringLiteral("開支種類 選擇"), parent, Style::Blue), m_store(store), m_messages(messages),
      m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("開支選項"));
    buildControls();
    connect(分類內容, &QLineEdit::textChanged, this, [this] { 分類內容_Change(); });
    connect(分類清單, &QListWidget::itemSelectionChanged, this, [this] { 分類清單_Click(); });
    connect(新增類, &QPushButton::clicked, this, [this] { 新增類_Click(); });
    connect(刪除類, &QPushButton::clicked, this, [this] { 刪除類_Click(); });
    connect(上, &QPushButton::clicked, this, [this] { 上_Click(); });
    connect(下, &QPushButton::clicked, this, [this] { 下_Click(); });
    SetUpStep(儲存種類, QStringLiteral("儲存種類"), 儲存種類Interval, this, [this] { 儲存種類_Timer(); });
}

void CategoryFrame::buildControls() {
    setGeometry(TwipsRect(120, 1800, 3015, 3135));
    auto* label = new QLabel(QStringLiteral("新增種類名"), this);
    label->setObjectName(QStringLiteral("新增種類名"));
    label->move(TwipsPoint(120, 360));
    label->adjustSize();
    SetColour(label, QPalette::WindowText, QColor(128, 0, 128));

    分類內容 = new QLineEdit(this);
    分類內容->setObjectName(QStringLiteral("分類內容"));
    分類內容->setGeometry(TwipsRect(1155, 360, 1695, 285));
    LimitTyping(分類內容, 20);
    分類內容->setValidator(new FilterValidator(&EntryRules::SafeEntryText, 分類內容));
    new EventHook(分類內容, [this](QEvent* event) {
        if (TypesCharacter(event) && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->text() == QStringLiteral("\"")) {
            return true;
        } else if (event->type() == QEvent::MouseButtonPress) {
            if (m_hooks.hideKeypad)
                m_hooks.hideKeypad();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The left button's release counts as the click; other buttons leave the selection
            // alone.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                分類內容_Click();
        } else if (IsEnterKey(event)) {
            if (m_hooks.focusContent)
                m_hooks.focusContent();
            return true;
        }
        return false;
    });

    const auto button = [this](const char16_t* name, const QString& caption, QRect place) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromUtf16(name));
        b->setGeometry(place);
        // Nothing is typed or selected yet; the change and click handlers and enableMoves switch
        // the buttons on.
        b->setEnabled(false);
        return b;
    };
    新增類 = button(u"新增類", QStringLiteral("新增"), TwipsRect(160, 720, 855, 615));
    上 = button(u"上", QStringLiteral("▲"), TwipsRect(280, 1440, 615, 375));
    下 = button(u"下", QStringLiteral("▼"), TwipsRect(280, 1800, 615, 375));
    刪除類 = button(u"刪除類", QStringLiteral("刪除"), TwipsRect(160, 2280, 855, 615));

    分類清單 = new QListWidget(this);
    分類清單->setObjectName(QStringLiteral("分類清單"));
    分類清單->setGeometry(TwipsRect(1155, 720, 1695, 2190));
    分類清單->setSelectionMode(QAbstractItemView::SingleSelection);
    分類清單->setUniformItemSizes(true);
    // A click on the category already picked changes no selection, yet it takes the history away as any click does.
    new EventHook(分類清單->viewport(), [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress && m_hooks.hideHistory)
            m_hooks.hideHistory();
        return false;
    });
}

// Adds to whatever the list holds and leaves `stamp` alone. Empty names must stay out: an empty
// box may match no row, and selectedName uses an empty text for no selection.
void CategoryFrame::load(const QStringList& names) {
    QStringList kept;
    for (const QString& name : names)
        if (!name.isEmpty() && !kept.contains(name))
            kept.append(name);
    分類清單->addItems(kept);
}

bool CategoryFrame::hasSelection() const {
    return !分類清單->selectedItems().isEmpty();
}

QString CategoryFrame::selectedName() const {
    const auto selected = 分類清單->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QStringList CategoryFrame::names() const {
    QStringList names;
    for (int i = 0; i < 分類清單->count(); ++i)
        names.append(分類清單->item(i)->text());
    return names;
}

// Names and stamp come from the same reading, so the next write is checked against what the list
// shows. While the list's signals are blocked its click handler does not run, so the buttons are
// set by hand at the end. The former selection is looked up by name, since its row may have
// changed.
void CategoryFrame::reload() {
    const QString kept = selectedName();
    FileError error;
    const QStringList read = m_store.ReadCategories(&error, &stamp);
    if (error)
        m_messages.tell(QString(), QStringLiteral("無法讀取開支種類檔。\n") + error.message, MessageIcon::Critical);
    {
        // Quietly: a name being typed in the box stays as it is.
        const QSignalBlocker quiet(分類清單);
        分類清單->clear();
        load(read);
        const auto found = 分類清單->findItems(kept, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!kept.isEmpty() && !found.isEmpty())
            分類清單->setCurrentItem(found.first());
    }
    enableMoves();
    刪除類->setEnabled(hasSelection());
    m_hooks.updateSaveButtons();
}

// A file changed elsewhere is read anew, which drops the unsaved change from the list. After any
// other error the list keeps the change, and the next rewrite includes it.
void CategoryFrame::afterRefusedWrite(const FileError& error) {
    if (error.kind == FileError::Kind::ChangedElsewhere)
        reload();
}

// Typing a listed name selects its row. That can run 分類清單_Click, which sets the same text again;
// an unchanged text sends no signal, so the two handlers do not call each other endlessly.
void CategoryFrame::分類內容_Change() {
    const QString text = 分類內容->text();
    新增類->setEnabled(!text.isEmpty());
    for (int i = 0; i < 分類清單->count(); ++i) {
        if (分類清單->item(i)->text() == text) {
            新增類->setEnabled(false);
            分類清單->setCurrentRow(i);
        }
    }
    m_hooks.updateSaveButtons();
}

// Clearing an existing selection runs 分類清單_Click, which empties the box; with nothing selected no
// signal comes, and a half-typed name stays.
void CategoryFrame::分類內容_Click() {
    分類清單->clearSelection();
    刪除類->setEnabled(false);
}

void CategoryFrame::分類清單_Click() {
    if (m_hooks.hideHistory)
        m_hooks.hideHistory();
    分類內容->setText(selectedName());
    const auto selected = 分類清單->selectedItems();
    刪除類->setEnabled(!selected.isEmpty());
    enableMoves();
    m_hooks.updateSaveButtons();
    if (!selected.isEmpty() && m_hooks.focusContentIfEmpty)
        m_hooks.focusContentIfEmpty();
}

// Of three names, row 0 can only go down, row 2 only up and row 1 both ways; a single name can do
// neither.
void CategoryFrame::enableMoves() {
    上->setEnabled(false);
    下->setEnabled(false);
    const auto selected = 分類清單->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = 分類清單->row(selected.first());
    上->setEnabled(row > 0);
    下->setEnabled(row < 分類清單->count() - 1);
}

void CategoryFrame::新增類_Click() {
    const QString name = 分類內容->text();
    if (name.isEmpty())
        return;
    FileEdit edit;
    edit.expected = stamp;
    if (const FileError error = m_store.AppendCategory(name, &edit)) {
        // The name stays in the box and out of the list, so that the list keeps matching the file.
        m_messages.tell(QString(), QStringLiteral("無法寫入開支種類檔，新的種類沒有加入。\n") + error.message,
                        MessageIcon::Critical);
        return;
    }
    // If the file had changed since it was read, `left` is still the old stamp, so the next delete
    // or move is refused and the list read anew.
    stamp = edit.left;
    if (written)
        written(QStringLiteral("新增種類 ") + name, edit);
    分類清單->addItem(name);
    // Emptying the box also disables 新增類, through 分類內容_Change.
    分類內容->clear();
}

void CategoryFrame::刪除類_Click() {
    const auto selected = 分類清單->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text();
    // The count only goes into the question: a category in use can still be deleted, and no record
    // is touched here.
    const int inUse = m_hooks.recordsOfShownMonth ? m_hooks.recordsOfShownMonth(name) : 0;
    if (!m_messages.askYesNo(QStringLiteral("刪除分類資料"), EntryRules::DeleteCategoryQuestion(name, inUse),
                             MessageIcon::Question))
        return;
    const int row = 分類清單->row(selected.first());
    m_stepName = QStringLiteral("刪除種類 ") + selected.first()->text();
    // takeItem hands the item over to the caller, so it is deleted here; `selected` must not be
    // used after this.
    delete 分類清單->takeItem(row);
    // The list hands the selection on to the next name; the user picked none of them.
    分類清單->clearSelection();
    儲存種類.start();
}

void CategoryFrame::上_Click() {
    moveSelected(-1);
}

void CategoryFrame::下_Click() {
    moveSelected(1);
}

// Swaps the texts of two rows instead of moving items, then selects the name's new row. With A, B,
// C and C selected, a step of -1 gives row 1: C goes there and B to row 2.
void CategoryFrame::moveSelected(int step) {
    const auto selected = 分類清單->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = 分類清單->row(selected.first()) + step;
    if (row < 0 || row >= 分類清單->count())
        return;
    QListWidgetItem* neighbour = 分類清單->item(row);
    const QString text = selected.first()->text();
    m_stepName = (step < 0 ? QStringLiteral("上移種類 ") : QStringLiteral("下移種類 ")) + text;
    selected.first()->setText(neighbour->text());
    neighbour->setText(text);
    分類清單->setCurrentRow(row);
    // setCurrentRow has just enabled the moves through 分類清單_Click, so they are switched off after
    // it and wait for the save.
    上->setEnabled(false);
    下->setEnabled(false);
    儲存種類.start();
}

// Writes the whole list as it stands when the timer fires, in display order. `m_stepName` must be
// set before the timer starts, as it names the step for `written`.
void CategoryFrame::儲存種類_Timer() {
    儲存種類.stop();
    FileEdit edit;
    edit.expected = stamp;
    if (const FileError error = m_store.RewriteCategories(names(), &edit)) {
        m_messages.tell(QString(), QStringLiteral("無法寫入開支種類檔，種類的更動沒有存檔。\n") + error.message,
                        MessageIcon::Critical);
        afterRefusedWrite(error);
    } else {
        stamp = edit.left;
        if (written)
            written(m_stepName, edit);
        // Only the box is emptied; the selection stays, so a name just moved can be moved again
        // once enableMoves has judged its new row.
        分類內容->clear();
    }
    enableMoves();
    刪除類->setEnabled(false);
}
