// The history lists: descriptions of earlier months offered for the chosen category.
#include "fonts.h"
#include "history_box.h"
#include "history_logic.h"
#include "kept_drawing.h"
#include "record_store.h"
#include "test_context.h"
#include "twips.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

QByteArray Line(const QString& category, const QString& content, const QString& day = QStringLiteral("1日")) {
    return Cp950(
        QStringLiteral("\"%1\",\"%2\",\"%3\",\"100\",\"\",\"12\",\"12\",\"vx\"\r\n").arg(day, category, content));
}

QString MonthFile(int year, int month) {
    return QStringLiteral("%1年%2月份支出記錄.txt").arg(year).arg(month);
}

// Stands in for the entry window: the year box, the category box and the description box beside the history box.
class HistoryHost : public QWidget {
public:
    explicit HistoryHost(TestContext& test) {
        resize(778, 568);
        // The entry window's colour, so that a rendering shows the widget as it will stand.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(105, 200, 250));
        setPalette(pal);
        category = new QLineEdit(this);
        content = new QLineEdit(this);
        box = new HistoryBox(
            test.ctx(), [this] { return year; }, [this] { return category->text(); },
            [this](const QString& text) { content->setText(text); }, this);
    }
    // Clicks into the description box and waits until both steps have run.
    void clickContent() {
        box->contentClicked();
        QTRY_VERIFY(!box->readTimer().isActive() && !box->buildTimer().isActive());
    }
    QString year = QStringLiteral("2026年");
    QLineEdit* category;
    QLineEdit* content;
    HistoryBox* box;
};

QStringList Items(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// Distinct descriptions 「品項01」… written one per day into December of the chosen year: the last is the newest.
void WriteDistinct(TestContext& test, int count) {
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += Line(QStringLiteral("餐飲"), QStringLiteral("品項%1").arg(i, 2, 10, QLatin1Char('0')));
    test.writeBytes(MonthFile(2026, 12), bytes);
}

QStringList Newest(int from, int to) {
    QStringList items;
    for (int i = from; i >= to; --i)
        items.append(QStringLiteral("品項%1").arg(i, 2, 10, QLatin1Char('0')));
    return items;
}

// For looking at the box: with XL_RENDER_DIR set, the rendering is kept as a PNG there.
void KeepRendering(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("XL_RENDER_DIR");
    if (!dir.isEmpty())
        QVERIFY(widget->grab().save(dir + u'/' + name + QStringLiteral(".png")));
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    void cleanup() { QVERIFY(OpenWindows().isEmpty()); }

    void newestFirstOncePerDescription();
    void categoryMatchedExactly_data();
    void categoryMatchedExactly();
    void listsAndBoxSize_data();
    void listsAndBoxSize();
    void splitRule_data();
    void splitRule();
    void newDescriptionOfferedFirstAfterSaving();
    void doubleClickFillsTheDescription();
    void categoryWithoutDescriptions();
};

void TestHistory::newestFirstOncePerDescription() {
    TestContext test;
    // The year before the year before is not read; other categories and empty descriptions are not offered.
    test.writeBytes(MonthFile(2024, 12), Line(QStringLiteral("餐飲"), QStringLiteral("太舊")));
    test.writeBytes(MonthFile(2025, 11), Line(QStringLiteral("餐飲"), QStringLiteral("午餐")) +
                                             Line(QStringLiteral("餐飲"), QStringLiteral("晚餐")));
    test.writeBytes(MonthFile(2026, 2), Line(QStringLiteral("餐飲"), QStringLiteral("午餐")) +
                                            Line(QStringLiteral("交通"), QStringLiteral("公車")) +
                                            Line(QStringLiteral("餐飲"), QStringLiteral("早餐")));
    test.writeBytes(MonthFile(2026, 7), Line(QStringLiteral("餐飲"), QStringLiteral("咖啡")) +
                                            Line(QStringLiteral("餐飲"), QString()) +
                                            Line(QStringLiteral("餐飲"), QStringLiteral("午餐")));
    HistoryHost host(test);
    host.category->setText(QStringLiteral("餐飲"));
    host.show();

    host.box->contentClicked();
    QVERIFY(host.box->readTimer().isActive());
    QCOMPARE(host.box->readTimer().interval(), 100);
    QVERIFY(host.box->readTimer().isSingleShot());
    QTRY_VERIFY(host.box->buildTimer().isActive());
    QCOMPARE(host.box->buildTimer().interval(), 100);
    QTRY_VERIFY(host.box->isVisible());
    QCOMPARE(host.box->historyMark(), QStringLiteral("1"));
    QCOMPARE(host.box->table().size(), 8);
    QCOMPARE(Items(host.box->list(0)), (QStringList{QStringLiteral("午餐"), QStringLiteral("咖啡"),
                                                    QStringLiteral("早餐"), QStringLiteral("晚餐")}));
    QVERIFY(!host.box->list(1)->isVisible());

    // The lists' look, and the two outlines around the box.
    QListWidget* list = host.box->list(0);
    QCOMPARE(list->font().family(), QStringLiteral("新細明體"));
    QCOMPARE(list->font().pointSizeF(), 9.75);
    QCOMPARE(list->palette().color(QPalette::Base), QColor(255, 198, 107));
    QCOMPARE(host.box->palette().color(QPalette::Window), QColor(212, 227, 255));
    const auto* drawing = host.box->findChild<KeptDrawing*>();
    QVERIFY(drawing);
    QCOMPARE(drawing->outlines().size(), 2);
    QCOMPARE(drawing->outlines().at(0).insetTwips, 0);
    QCOMPARE(drawing->outlines().at(0).color, QColor(0, 48, 166));
    QCOMPARE(drawing->outlines().at(1).insetTwips, 15);
    QCOMPARE(drawing->outlines().at(1).color, QColor(128, 128, 255));

    // A second click for the same category shows the box as built, without reading again.
    host.box->hide();
    host.box->contentClicked();
    QVERIFY(host.box->isVisible());
    QVERIFY(!host.box->readTimer().isActive());
    QVERIFY(!host.box->buildTimer().isActive());
}

void TestHistory::categoryMatchedExactly_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("same letter case") << "Food" << QStringList{QStringLiteral("pizza"), QStringLiteral("salad")};
    QTest::newRow("lower case") << "food" << QStringList{QStringLiteral("noodles")};
    QTest::newRow("upper case") << "FOOD" << QStringList{};
    QTest::newRow("trailing blank") << "Food " << QStringList{};
}

void TestHistory::categoryMatchedExactly() {
    QFETCH(QString, category);
    QFETCH(QStringList, offered);
    TestContext test;
    test.writeBytes(MonthFile(2025, 3), Line(QStringLiteral("Food"), QStringLiteral("salad")) +
                                            Line(QStringLiteral("food"), QStringLiteral("noodles")) +
                                            Line(QStringLiteral("Food"), QStringLiteral("pizza")));
    HistoryHost host(test);
    host.category->setText(category);
    host.show();
    host.clickContent();
    QCOMPARE(Items(host.box->list(0)), offered);
    QCOMPARE(host.box->isVisible(), !offered.isEmpty());
}

// Heights and the box's top for a number of distinct descriptions.
void TestHistory::listsAndBoxSize_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("leftCount");
    QTest::addColumn<int>("rightCount");
    QTest::addColumn<int>("leftHeight");
    QTest::addColumn<int>("rightHeight");
    QTest::addColumn<int>("boxTop");

    QTest::newRow("one") << 1 << 1 << 0 << 255 << 0 << 4440;
    QTest::newRow("two") << 2 << 2 << 0 << 450 << 0 << 4440;
    QTest::newRow("16: box 3420 high, low") << 16 << 16 << 0 << 3180 << 0 << 4440;
    QTest::newRow("17: box 3615 high, at the top") << 17 << 17 << 0 << 3375 << 0 << 960;
    QTest::newRow("19") << 19 << 19 << 0 << 3765 << 0 << 960;
    QTest::newRow("20") << 20 << 20 << 0 << 3960 << 0 << 960;
    QTest::newRow("36: one capped list") << 36 << 36 << 0 << 7080 << 0 << 960;
    QTest::newRow("37: two lists") << 37 << 19 << 18 << 3765 << 3570 << 960;
    QTest::newRow("40: two of 20") << 40 << 20 << 20 << 3960 << 3960 << 960;
    QTest::newRow("80: both capped") << 80 << 40 << 40 << 7080 << 7080 << 960;
}

void TestHistory::listsAndBoxSize() {
    QFETCH(int, count);
    QFETCH(int, leftCount);
    QFETCH(int, rightCount);
    QFETCH(int, leftHeight);
    QFETCH(int, rightHeight);
    QFETCH(int, boxTop);

    TestContext test;
    WriteDistinct(test, count);
    HistoryHost host(test);
    host.category->setText(QStringLiteral("餐飲"));
    host.show();
    host.clickContent();
    QVERIFY(host.box->isVisible());

    QListWidget* left = host.box->list(0);
    QListWidget* right = host.box->list(1);
    // The newer part on the right, the older on the left, each newest first.
    QCOMPARE(Items(right), rightCount ? Newest(count, count - rightCount + 1) : QStringList{});
    QCOMPARE(Items(left), Newest(count - rightCount, 1));
    QCOMPARE(left->count(), leftCount);
    QCOMPARE(right->isVisible(), rightCount > 0);
    QCOMPARE(left->height(), Twips(leftHeight));
    if (rightCount)
        QCOMPARE(right->height(), Twips(rightHeight));

    // Widths: the widest item in the lists' font, plus 360 twips; the box closes 120 twips after the last list.
    const QFontMetrics metrics(left->font());
    auto widthTwips = [&metrics](const QStringList& items) {
        int widest = 0;
        for (const QString& item : items)
            widest = std::max(widest, metrics.horizontalAdvance(item));
        return widest * 15 + 360;
    };
    const int leftWidth = widthTwips(Items(left));
    QCOMPARE(left->geometry(), TwipsRect(120, 120, leftWidth, leftHeight));
    QCOMPARE(host.box->pos(), TwipsPoint(3480, boxTop));
    QCOMPARE(host.box->height(), Twips(std::max(leftHeight, rightHeight) + 240));
    if (rightCount) {
        const int rightWidth = widthTwips(Items(right));
        QCOMPARE(right->geometry(), TwipsRect(120 + leftWidth + 120, 120, rightWidth, rightHeight));
        QCOMPARE(host.box->width(), Twips(120 + leftWidth + 120 + rightWidth + 120));
    } else {
        QCOMPARE(host.box->width(), Twips(120 + leftWidth + 120));
    }
}

void TestHistory::splitRule_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("right");
    QTest::newRow("36 stay together") << 36 << 0;
    QTest::newRow("37 give 18") << 37 << 18;
    QTest::newRow("38 give 19") << 38 << 19;
    QTest::newRow("39 give 20") << 39 << 20;
    QTest::newRow("41 give 20") << 41 << 20;
    QTest::newRow("43 give 22") << 43 << 22;
}

void TestHistory::splitRule() {
    QFETCH(int, count);
    QFETCH(int, right);
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(QString::number(i));
    const HistoryColumns columns = SplitHistory(items);
    QCOMPARE(columns.right, items.mid(0, right));
    QCOMPARE(columns.left, items.mid(right));
}

void TestHistory::newDescriptionOfferedFirstAfterSaving() {
    TestContext test;
    test.writeBytes(MonthFile(2026, 12), Line(QStringLiteral("餐飲"), QStringLiteral("午餐")));
    HistoryHost host(test);
    host.category->setText(QStringLiteral("餐飲"));
    host.show();
    host.clickContent();
    QCOMPARE(Items(host.box->list(0)), QStringList{QStringLiteral("午餐")});

    // A line saved by the window: the table is stale, the next click reads the months again.
    RecordStore store(test.folder());
    ExpenseRecord record;
    record.day = QStringLiteral("22日");
    record.category = QStringLiteral("餐飲");
    record.content = QStringLiteral("宵夜");
    record.amount = QStringLiteral("80");
    QVERIFY(store.AppendRecord(QStringLiteral("2026年"), QStringLiteral("12月"), record).ok());
    host.box->hide();
    host.box->contentClicked();
    QVERIFY(!host.box->readTimer().isActive()); // not stale yet: shown as built
    QCOMPARE(Items(host.box->list(0)), QStringList{QStringLiteral("午餐")});
    host.box->markStale();
    QCOMPARE(host.box->historyMark(), QStringLiteral("0"));
    host.clickContent();
    QCOMPARE(Items(host.box->list(0)), (QStringList{QStringLiteral("宵夜"), QStringLiteral("午餐")}));

    // Changing the year box alone does not read again; a new category rebuilds from the table.
    host.year = QStringLiteral("2020年");
    host.category->setText(QStringLiteral("交通"));
    host.box->contentClicked();
    QVERIFY(!host.box->readTimer().isActive());
    QVERIFY(host.box->buildTimer().isActive());
    QTRY_VERIFY(!host.box->buildTimer().isActive());
    QVERIFY(!host.box->isVisible());
}

void TestHistory::doubleClickFillsTheDescription() {
    TestContext test;
    WriteDistinct(test, 40);
    HistoryHost host(test);
    host.category->setText(QStringLiteral("餐飲"));
    host.show();
    host.clickContent();
    QListWidget* right = host.box->list(1);
    QVERIFY(right->isVisible());
    KeepRendering(&host, QStringLiteral("history_two_columns"));
    QListWidgetItem* item = right->item(2);
    const QRect place = right->visualItemRect(item);
    // As the system delivers a double click: press, release, double click, release.
    QTest::mousePress(right->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseRelease(right->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(right->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseRelease(right->viewport(), Qt::LeftButton, {}, place.center());
    QCOMPARE(host.content->text(), QStringLiteral("品項38"));
    QVERIFY(!host.box->isVisible());
}

void TestHistory::categoryWithoutDescriptions() {
    TestContext test;
    test.writeBytes(MonthFile(2026, 1), Line(QStringLiteral("999"), QStringLiteral("文具")));
    HistoryHost host(test);
    host.show();
    // No month at all: nothing is shown and the next click reads again.
    host.year = QStringLiteral("2010年");
    host.category->setText(QStringLiteral("999"));
    host.clickContent();
    QVERIFY(!host.box->isVisible());
    QCOMPARE(host.box->historyMark(), QStringLiteral("0"));
    // A category without descriptions shows nothing; a category named 999 still shows its own.
    host.year = QStringLiteral("2026年");
    host.category->setText(QStringLiteral("雜項"));
    host.clickContent();
    QCOMPARE(host.box->historyMark(), QStringLiteral("1"));
    QVERIFY(!host.box->isVisible());
    host.category->setText(QStringLiteral("999"));
    host.clickContent();
    QVERIFY(host.box->isVisible());
    QCOMPARE(Items(host.box->list(0)), QStringList{QStringLiteral("文具")});
    // Rebuilt for a category without descriptions, the box does not stay open empty.
    host.category->setText(QStringLiteral("雜項"));
    host.clickContent();
    QVERIFY(!host.box->isVisible());
}

QTEST_MAIN(TestHistory)
#include "history_test.moc"
