// Qt's own texts, which the program's windows do not write themselves (the file chooser of 匯入發票, the standard
// buttons of a box), read in Traditional Chinese once the program's translation is installed as main installs it.
#include "qt_texts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

class QtTextsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void standardButtons_data();
    void standardButtons();
    void fileChooser();
};

void QtTextsTest::initTestCase() {
    QVERIFY(InstallQtTexts());
}

void QtTextsTest::standardButtons_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("OK") << int(QDialogButtonBox::Ok) << QStringLiteral("確定");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
    QTest::newRow("Open") << int(QDialogButtonBox::Open) << QStringLiteral("開啟");
    QTest::newRow("Save") << int(QDialogButtonBox::Save) << QStringLiteral("儲存");
}

void QtTextsTest::standardButtons() {
    QFETCH(int, button);
    QFETCH(QString, text);
    const QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
    // Without a translation the texts are English ("&OK", "&Cancel", ...).
    const QString shown = box.button(QDialogButtonBox::StandardButton(button))->text();
    QVERIFY2(shown.contains(text), qPrintable(shown));
}

void QtTextsTest::fileChooser() {
    // Qt's own chooser, as the program shows it where the system offers none.
    QFileDialog dialog(nullptr, QStringLiteral("選擇電子發票檔"), QDir::tempPath(), QStringLiteral("所有檔案 (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QStringList english;
    const QRegularExpression latin(QStringLiteral("[A-Za-z]{3,}"));
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        const QLabel* label = dialog.findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(label, name);
        if (label->text().contains(latin))
            english.append(label->text());
    }
    const QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    for (const QAbstractButton* button : buttons->buttons())
        if (button->text().contains(latin))
            english.append(button->text());
    const QTreeView* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(details);
    const QAbstractItemModel* model = details->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString header = model->headerData(column, Qt::Horizontal).toString();
        if (header.contains(latin))
            english.append(header);
    }
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(" | "))));
}

QTEST_MAIN(QtTextsTest)
#include "qt_texts_test.moc"
