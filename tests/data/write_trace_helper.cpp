// Takes one write path of the store on a program folder that the test has prepared, between two marks that a
// system-call trace can see, so that the test can check what the write did before it returned.
//
//   xl_write_trace_helper <program folder> <write path> <today yyyy-MM-dd>
// The marks are access() calls on "<folder>/@begin" and "<folder>/@end". Exit 0 when the write succeeded; 1 with
// the error's message on stderr otherwise.
#include "backups.h"
#include "record_store.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

ExpenseRecord Record(const QString& day, const QString& content) {
    ExpenseRecord r;
    r.day = day;
    r.category = QStringLiteral("餐費");
    r.content = content;
    r.amount = QStringLiteral("10");
    return r;
}

void Mark(const QString& folder, const char* name) {
    (void)::access(QFile::encodeName(folder + u'/' + QLatin1String(name)).constData(), F_OK);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray path = argv[2];
    const QDate today = QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate);
    FileFaults faults;
    Backups backups(folder, [today] { return today; });
    faults.setGuard(&backups);
    RecordStore store(folder, faults);
    const QString year = QStringLiteral("2026年");
    const QString month = QStringLiteral("12月");

    FileError error;
    Mark(folder, "@begin");
    if (path == "append") {
        error = store.AppendRecord(year, month, Record(QStringLiteral("3日"), QStringLiteral("早餐")));
    } else if (path == "rewrite") {
        QList<ExpenseRecord> records = store.ReadMonth(year, month);
        records.append(Record(QStringLiteral("4日"), QStringLiteral("午餐")));
        error = store.RewriteMonth(year, month, records);
    } else if (path == "delete") {
        error = store.DeleteRecordAt(year, month, 0);
    } else if (path == "append category") {
        error = store.AppendCategory(QStringLiteral("交通"));
    } else if (path == "rewrite categories") {
        error = store.RewriteCategories({QStringLiteral("交通"), QStringLiteral("餐費")});
    } else if (path == "save settings") {
        SettingsRecord record;
        record.UpdateMode() = QStringLiteral("1");
        error = SaveSettings(folder, record, faults);
    } else if (path == "restore") {
        const QList<BackupCopy> copies = backups.copies();
        if (copies.isEmpty())
            return 2;
        error = backups.restore(copies.first(), faults, nullptr);
    } else {
        return 2;
    }
    Mark(folder, "@end");
    if (error) {
        std::fprintf(stderr, "%s\n", error.message.toUtf8().constData());
        return 1;
    }
    return 0;
}
