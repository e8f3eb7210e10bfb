// Writes a generated month file, e.g. for looking at the windows with many records:
//   xl_generate_month <program folder> <year> <month> <records> [seed]
#include "month_generator.h"
#include "record_store.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        QTextStream(stderr) << "usage: xl_generate_month <program folder> <year> <month> <records> [seed]\n";
        return 2;
    }
    const RecordStore store(args[1]);
    const QString path = store.MonthFilePath(args[2] + u"年"_qs, args[3] + u"月"_qs);
    const quint32 seed = args.size() > 5 ? args[5].toUInt() : 1;
    const FileError error = WriteWholeFile(path, GenerateMonth(args[4].toInt(), seed));
    if (error) {
        QTextStream(stderr) << error.message << '\n';
        return 1;
    }
    QTextStream(stdout) << path << '\n';
    return 0;
}
