// The print panel as each window that owns one shows it: its controls where a user finds them, the preview without
// a printer, and the printout saved as a PDF, read back and compared with the printed pages.
#include "browser_window.h"
#include "entry_window.h"
#include "fonts.h"
#include "picture_button.h"
#include "print_support.h"
#include "summary_window.h"
#include "test_context.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

enum class Owner { Entry, Browser, Summary };
Q_DECLARE_METATYPE(Owner)

namespace {

QString Record(const QString& day, const QString& category, const QString& content, const QString& amount) {
    return QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",\"\",\"12\",\"12\",\"vx\"\r\n")
        .arg(day, category, content, amount);
}

// December 2026 (the test clock's month) and November, with their categories.
void WriteYear(TestContext& tc) {
    tc.writeBytes(QStringLiteral("開支種類.txt"), Cp950(QStringLiteral("\"餐費\"\r\n\"交通\"\r\n")));
    tc.writeBytes(QStringLiteral("2026年12月份支出記錄.txt"),
                  Cp950(Record(u"3日"_qs, u"餐費"_qs, u"早餐"_qs, u"60"_qs) +
                        Record(u"12日"_qs, u"交通"_qs, u"計程車"_qs, u"125.5"_qs)));
    tc.writeBytes(QStringLiteral("2026年11月份支出記錄.txt"),
                  Cp950(Record(u"4日"_qs, u"餐費"_qs, u"午餐"_qs, u"90"_qs)));
}

// One window that owns a print panel, open on the test's folder with its list (or grid) ready to print.
class OwnerWindow {
public:
    OwnerWindow(TestContext& tc, Owner owner) {
        if (owner == Owner::Entry)
            m_window = std::make_unique<A_1>(tc.ctx(), tc.showMenu());
        else if (owner == Owner::Browser)
            m_window = std::make_unique<A_2>(tc.ctx(), tc.showMenu());
        else
            m_window = std::make_unique<總和>(tc.ctx(), m_state, tc.showMenu());
        m_window->show();
        QVERIFY(QTest::qWaitFor([this] { return idle(); }, 5000));
        if (owner == Owner::Browser) {
            auto* files = get<QListWidget>(u"檔案清單"_qs);
            const QList<QListWidgetItem*> december = files->findItems(u"2026年12月份支出記錄"_qs, Qt::MatchExactly);
            QCOMPARE(december.size(), 1);
            files->setCurrentItem(december.first());
        } else if (owner == Owner::Summary) {
            auto* year = get<QComboBox>(u"查詢年"_qs);
            const int index = year->findText(u"2026年"_qs);
            year->setCurrentIndex(index);
            emit year->activated(index);
        }
        QVERIFY(QTest::qWaitFor([this] { return idle() && get<QWidget>(u"列印"_qs)->isEnabled(); }, 5000));
    }
    ~OwnerWindow() {
        for (QTimer* timer : m_window->findChildren<QTimer*>())
            timer->stop();
        m_window->close();
    }

    template <typename T = QWidget> T* get(const QString& name) const {
        T* child = m_window->findChild<T*>(name);
        if (!child)
            qFatal("no control %s", qPrintable(name));
        return child;
    }
    void click(const QString& name) const { QTest::mouseClick(get(name), Qt::LeftButton); }
    QWidget* panel() const { return get(u"列印視窗"_qs); }
    QWidget* window() const { return m_window.get(); }

private:
    bool idle() const {
        const auto timers = m_window->findChildren<QTimer*>();
        return std::none_of(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); });
    }

    SummaryState m_state;
    std::unique_ptr<QWidget> m_window;
};

void AddOwners() {
    QTest::addColumn<Owner>("owner");
    QTest::newRow("entry") << Owner::Entry;
    QTest::newRow("browser") << Owner::Browser;
    QTest::newRow("summary") << Owner::Summary;
}

QString Describe(const QWidget* widget) {
    const QRect r = widget->geometry();
    return QStringLiteral("%1 at %2,%3 %4×%5")
        .arg(widget->objectName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// What a save asks for, and the answer it gets.
struct SaveAnswer {
    QString answer; // the path chosen; empty: the user cancels
    int asked = 0;
    QString suggestedName;
    QString filter;
};

void AnswerSaves(TestContext& tc, SaveAnswer& save) {
    tc->chooseSaveFile = [&save](QWidget*, const QString&, const QString& suggestedName, const QString& filter) {
        ++save.asked;
        save.suggestedName = suggestedName;
        save.filter = filter;
        return save.answer;
    };
}

// The files of a folder, hidden ones too: what a write may have left behind.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

constexpr double A4Width = 595.28, A4Height = 841.89; // points

bool IsA4(QSizeF page) {
    const QSizeF upright(std::min(page.width(), page.height()), std::max(page.width(), page.height()));
    return std::abs(upright.width() - A4Width) < 1 && std::abs(upright.height() - A4Height) < 1;
}

} // namespace

class PrintWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    void cleanup() { QTRY_VERIFY(OpenWindows().isEmpty()); }

    void panelShowsItsControlsWhereTheyBelong_data() { AddOwners(); }
    void panelShowsItsControlsWhereTheyBelong();
    void previewWithoutAPrinterShowsA4Pages_data() { AddOwners(); }
    void previewWithoutAPrinterShowsA4Pages();
    void savesThePrintedPagesAsAPdf_data() { AddOwners(); }
    void savesThePrintedPagesAsAPdf();
    void aSaveThatFailsLeavesNoHalfFile_data();
    void aSaveThatFailsLeavesNoHalfFile();
};

// Every frame holds its caption, every control stands clear of the others inside the panel, 預覽列印 and 存成PDF are
// buttons drawn as the panel's other buttons, and the copies picture is read as a picture.
void PrintWindowsTest::panelShowsItsControlsWhereTheyBelong() {
    QFETCH(Owner, owner);
    TestContext tc;
    WriteYear(tc);
    OwnerWindow w(tc, owner);
    w.click(u"列印"_qs);
    QWidget* panel = w.panel();
    QVERIFY(panel->isVisible());
    // The panel lies inside its window.
    QVERIFY2(w.window()->rect().contains(panel->geometry()), qPrintable(Describe(panel)));

    QList<QWidget*> placed;
    for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && (qobject_cast<QGroupBox*>(child) || qobject_cast<QAbstractButton*>(child)))
            placed.append(child);
    QVERIFY(placed.size() >= 8);
    const QRect inside = panel->rect().adjusted(4, 4, -4, -4);
    for (QWidget* control : placed) {
        QVERIFY2(inside.contains(control->geometry()), qPrintable(Describe(control)));
        for (QWidget* other : placed)
            if (other != control)
                QVERIFY2(!control->geometry().intersects(other->geometry()),
                         qPrintable(Describe(control) + u" over "_qs + Describe(other)));
        if (auto* frame = qobject_cast<QGroupBox*>(control)) {
            // The caption stands on the frame's top line with as much room to its right as to its left.
            const int caption = QFontMetrics(frame->font()).horizontalAdvance(frame->title());
            QVERIFY2(6 + caption + 4 + 6 <= frame->width(), qPrintable(frame->title() + u" in "_qs + Describe(frame)));
        }
    }

    const int lineHeight = QFontMetrics(panel->font()).height();
    for (const QString& name : {u"預覽列印"_qs, u"存成PDF"_qs}) {
        auto* button = qobject_cast<PictureButton*>(w.get(name));
        QVERIFY2(button, qPrintable(name));
        QVERIFY(placed.contains(button));
        QVERIFY(!button->picture().isNull());
        QVERIFY2(button->height() >= lineHeight + 8, qPrintable(Describe(button)));
        QCOMPARE(button->accessibleName(), button->text());
    }
    QCOMPARE(w.get<QAbstractButton>(u"預覽列印"_qs)->text(), u"預覽列印"_qs);
    QCOMPARE(w.get<QAbstractButton>(u"存成PDF"_qs)->text(), u"存成 PDF"_qs);

    // The picture under the copies is no control: a reader meets it as a picture, not as a second copies box.
    QWidget* picture = w.get(u"Image1"_qs);
    QVERIFY(!qobject_cast<QAbstractButton*>(picture));
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(picture);
    QVERIFY(reading);
    QCOMPARE(reading->role(), QAccessible::Graphic);
    QVERIFY2(reading->text(QAccessible::Name) != u"列印份數"_qs, qPrintable(reading->text(QAccessible::Name)));
    w.click(u"離開列印"_qs);
}

// Without a printer the preview lays the pages out on the A4 page of a PDF, and says so.
void PrintWindowsTest::previewWithoutAPrinterShowsA4Pages() {
    QFETCH(Owner, owner);
    TestContext tc;
    WriteYear(tc);
    int printersAsked = 0;
    tc->defaultPrinter = [&printersAsked]() -> std::unique_ptr<QPrinter> {
        ++printersAsked;
        return nullptr;
    };
    OwnerWindow w(tc, owner);
    w.click(u"列印"_qs);
    w.click(u"預覽列印"_qs);
    QVERIFY2(tc.messages().asked.isEmpty(), qPrintable(tc.messages().asked.value(0).text));
    QVERIFY(printersAsked >= 1);
    auto* dialog = w.window()->findChild<QDialog*>(u"預覽視窗"_qs);
    QVERIFY(dialog && dialog->isVisible());
    auto* preview = dialog->findChild<QPrintPreviewWidget*>(u"預覽"_qs);
    QVERIFY(preview);
    QTRY_VERIFY(preview->pageCount() > 0);
    QVERIFY2(dialog->findChild<QLabel*>(u"預覽紙張"_qs)->text().contains(u"A4"_qs),
             qPrintable(dialog->findChild<QLabel*>(u"預覽紙張"_qs)->text()));
    // The way out without a printer is at hand in the preview too.
    QVERIFY(dialog->findChild<QAbstractButton*>(u"預覽存成PDF"_qs));
    dialog->close();
    QTRY_VERIFY(!w.window()->findChild<QDialog*>(u"預覽視窗"_qs));
    QVERIFY(w.panel()->isVisible());
    w.click(u"離開列印"_qs);
}

// 存成 PDF offers a name after what the window shows and writes the pages that the printer gets, on A4.
void PrintWindowsTest::savesThePrintedPagesAsAPdf() {
    QFETCH(Owner, owner);
    TestContext tc;
    WriteYear(tc);
    PrintTarget printer(PrintTarget::Via::PdfFile);
    printer.serve(tc);
    QTemporaryDir saves;
    SaveAnswer save;
    save.answer = saves.filePath(u"家用.pdf"_qs);
    AnswerSaves(tc, save);
    OwnerWindow w(tc, owner);

    w.click(u"列印"_qs);
    w.get<QLineEdit>(u"標題"_qs)->setText(u"十二月份支出"_qs);
    w.click(u"存成PDF"_qs);
    QCOMPARE(save.asked, 1);
    const QString expectedName = owner == Owner::Summary ? u"2026年 支出總和.pdf"_qs : u"2026年12月份支出記錄.pdf"_qs;
    QCOMPARE(save.suggestedName, expectedName);
    QVERIFY2(save.filter.contains(u"*.pdf"_qs), qPrintable(save.filter));
    const auto& asked = tc.messages().asked;
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].icon, MessageIcon::Information);
    QVERIFY2(asked[0].text.contains(QDir::toNativeSeparators(save.answer)), qPrintable(asked[0].text));
    QCOMPARE(FilesIn(saves.path()), QStringList{u"家用.pdf"_qs});
    // The panel stays as the user set it, to print the same pages too.
    QVERIFY(w.panel()->isVisible());
    QCOMPARE(w.get<QLineEdit>(u"標題"_qs)->text(), u"十二月份支出"_qs);

    tc.messages().clear();
    w.click(u"確定列印"_qs);
    QVERIFY2(tc.messages().asked.isEmpty(), qPrintable(tc.messages().asked.value(0).text));

    const QList<PrintedPage> pages = ReadPdf(save.answer);
    QVERIFY(!pages.isEmpty());
    for (const PrintedPage& page : pages)
        QVERIFY2(IsA4(page.size), qPrintable(QStringLiteral("%1 × %2").arg(page.size.width()).arg(page.size.height())));
    const QStringList saved = ReadPdfTextLines(save.answer);
    QVERIFY(saved.contains(u"十二月份支出"_qs));
    QVERIFY2(std::any_of(saved.begin(), saved.end(), [](const QString& line) { return line.contains(u"計程車"_qs); }) ||
                 owner == Owner::Summary,
             qPrintable(saved.join(u'\n')));
    QCOMPARE(saved, ReadPdfTextLines(printer.pdf()));
}

void PrintWindowsTest::aSaveThatFailsLeavesNoHalfFile_data() {
    QTest::addColumn<QString>("answer"); // the name chosen in the folder of saves; empty: none
    QTest::addColumn<bool>("link");      // a link to another file stands at the name
    QTest::addColumn<int>("fault");      // 0: none; else the FailingWrites step plus one
    QTest::addColumn<int>("icon");       // of the one message shown; -1: none
    QTest::addColumn<QString>("saved");  // the file that holds the PDF afterwards; empty: none
    const int critical = int(MessageIcon::Critical);
    const int write = int(FailingWrites::Step::Write) + 1;
    const int rename = int(FailingWrites::Step::Replace) + 1;
    QTest::newRow("no name chosen") << QString() << false << 0 << -1 << QString();
    QTest::newRow("folder missing") << u"沒有這個資料夾/家用.pdf"_qs << false << 0 << critical << QString();
    QTest::newRow("link at the name") << u"家用.pdf"_qs << true << 0 << critical << QString();
    QTest::newRow("write stops half-way") << u"家用.pdf"_qs << false << write << critical << QString();
    QTest::newRow("rename fails") << u"家用.pdf"_qs << false << rename << critical << QString();
    QTest::newRow("name without a suffix")
        << u"十二月"_qs << false << 0 << int(MessageIcon::Information) << u"十二月.pdf"_qs;
}

// A save that fails shows what went wrong and no success, and leaves the old file under the name as it was and
// nothing half-written beside it.
void PrintWindowsTest::aSaveThatFailsLeavesNoHalfFile() {
    QFETCH(QString, answer);
    QFETCH(bool, link);
    QFETCH(int, fault);
    QFETCH(int, icon);
    QFETCH(QString, saved);
#if defined(_WIN32)
    if (link)
        QSKIP("QFile::link makes a shortcut on Windows, not a link; a link there is a reparse point, made only with "
              "developer rights");
#endif
    TestContext tc;
    WriteYear(tc);
    if (fault > 0)
        tc->fileFaults = std::make_unique<FailingWrites>(FailingWrites::Step(fault - 1));
    QTemporaryDir saves;
    const QByteArray old = "%PDF-1.4 the old one";
    QStringList before;
    if (!link) {
        QFile file(saves.filePath(u"家用.pdf"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    } else {
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.filePath(u"別處.pdf"_qs), saves.filePath(u"家用.pdf"_qs)));
    }
    before = FilesIn(saves.path());
    SaveAnswer save;
    save.answer = answer.isEmpty() ? QString() : saves.filePath(answer);
    AnswerSaves(tc, save);
    OwnerWindow w(tc, Owner::Entry);
    w.click(u"列印"_qs);
    w.click(u"存成PDF"_qs);
    QCOMPARE(save.asked, 1);

    const auto& asked = tc.messages().asked;
    if (icon < 0) {
        QVERIFY(asked.isEmpty());
    } else {
        QCOMPARE(asked.size(), 1);
        QCOMPARE(int(asked[0].icon), icon);
        if (icon == int(MessageIcon::Critical))
            QVERIFY2(asked[0].text.contains(u"無法"_qs) && !asked[0].text.contains(u"已存成"_qs),
                     qPrintable(asked[0].text));
    }
    if (saved.isEmpty()) {
        QCOMPARE(FilesIn(saves.path()), before);
    } else {
        QStringList after = before;
        after.append(saved);
        after.sort();
        QCOMPARE(FilesIn(saves.path()), after);
        QVERIFY(!ReadPdf(saves.filePath(saved)).isEmpty());
    }
    if (!link) {
        QFile file(saves.filePath(u"家用.pdf"_qs));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }
    QVERIFY(w.panel()->isVisible());
    w.click(u"離開列印"_qs);
}

QTEST_MAIN(PrintWindowsTest)
#include "print_windows_test.moc"
