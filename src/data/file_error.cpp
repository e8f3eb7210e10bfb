/*
 * Turns a failure kind, a path and an optional detail into a FileError whose message is ready to
 * show to the user. The file-writing functions return the result by value, and callers test it as
 * a bool, which is true for every kind but None. Nothing here touches the disk or keeps state.
 */
#include "file_error.h"

#include <QFileInfo>

FileError FileError::make(Kind kind, const QString& path, const QString& detail) {
    FileError error;
    // These are kept for every kind, so a system text in `detail` that the sentence leaves out can
    // still be logged.
    error.kind = kind;
    error.path = path;
    error.detail = detail;
    // Only the last component goes into the sentences: "/data/a.txt" gives "a.txt", while `path`
    // keeps the whole.
    const QString name = QFileInfo(path).fileName();
    // There is no default label: a kind added without a case would come back as an error with an
    // empty message.
    switch (kind) {
    case Kind::None:
        break;
    case Kind::CannotRead:
        error.message = QStringLiteral("無法讀取檔案「%1」。").arg(name);
        break;
    case Kind::CannotWrite:
        error.message = QStringLiteral("無法寫入檔案「%1」,資料沒有儲存,原有的檔案保持不變。").arg(name);
        break;
    case Kind::CannotReplace:
        error.message = QStringLiteral("無法以新的內容取代檔案「%1」,資料沒有變更,原有的檔案保持不變。").arg(name);
        break;
    case Kind::NotRepresentable:
        // Without a known character the sentence must not quote one, or it would show empty
        // brackets.
        error.message = detail.isEmpty()
                            ? QStringLiteral("內容含有無法儲存的字元,資料沒有寫入檔案「%1」。").arg(name)
                            : QStringLiteral("內容含有無法儲存的字元「%1」,資料沒有寫入檔案「%2」。").arg(detail, name);
        break;
    case Kind::UnknownContent:
        error.message =
            QStringLiteral("檔案「%1」中有本程式無法辨認的內容,為免遺失資料,沒有變更。請先以其他程式修正這個檔案。")
                .arg(name);
        break;
    case Kind::NotRegularFile:
        error.message = QStringLiteral("「%1」是符號連結，或不是一般的檔案。為了安全，程式不寫入這樣的檔案："
                                       "資料沒有儲存，沒有任何檔案被變更。")
                            .arg(name);
        break;
    // Shows `detail` instead of the file name, so the caller has to pass the rejected texts there.
    case Kind::InvalidMonth:
        error.message =
            QStringLiteral("「%1」不是有效的年份與月份（應如「2026年」與「1月」至「12月」），沒有讀取或寫入任何檔案。")
                .arg(detail);
        break;
    case Kind::CannotBackUp:
        error.message = QStringLiteral("無法在「備份」資料夾中保存檔案「%1」原有內容的備份（磁碟可能已滿），"
                                       "為免變更後無法還原，資料沒有變更，原有的檔案保持不變。")
                            .arg(name);
        break;
    // Both places marked %1 take `detail`. Passing both values in one call keeps a "%2" inside
    // `detail` from being replaced by the name.
    case Kind::BackupInTheWay:
        error.message = QStringLiteral("「%1」是符號連結，或不是程式自己的資料夾或檔案。為了安全，程式不在那裡保存"
                                       "檔案「%2」原有內容的備份：資料沒有變更，原有的檔案保持不變。"
                                       "請移開「%1」後再試一次。")
                            .arg(detail, name);
        break;
    // Unlike the failed writes above, the new content is already in place here, so the sentence
    // must not say that nothing changed.
    case Kind::CannotSync:
        error.message = QStringLiteral("檔案「%1」已經寫入，但系統無法確認它已存到磁碟上：若在此時停電或當機，"
                                       "這次的變更可能遺失。請檢查磁碟，並確認資料。")
                            .arg(name);
        break;
    case Kind::ChangedElsewhere:
        error.message = QStringLiteral("檔案「%1」已被其他程式變更，為免覆蓋其他程式寫入的資料，這次沒有寫入；"
                                       "程式已重新讀取這個檔案，請確認後再試一次。")
                            .arg(name);
        break;
    case Kind::UndoCopyLost:
        error.message =
            QStringLiteral("無法讀回為檔案「%1」暫存的復原資料（「設定/復原暫存」資料夾中的暫存檔可能已被刪除或變更），"
                           "沒有任何檔案被變更。")
                .arg(name);
        break;
    case Kind::InvalidPosition:
        error.message = QStringLiteral("檔案「%1」中沒有要刪除的這筆紀錄,資料沒有變更。").arg(name);
        break;
    }
    return error;
}
