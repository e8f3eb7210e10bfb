#pragma once

#include "invoice_import.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

struct AppContext;
class KeptDrawing;
class PictureButton;
class QLabel;
class QTableWidget;
class QTableWidgetItem;

// The invoices of one file before they become expense lines: a row per invoice, with a category to choose, a
// description and amount to edit, and a tick. 匯入 appends the ticked rows; 取消 writes nothing.
class InvoicePreview final : public QWidget {
public:
    enum Column { Tick, Date, Seller, Amount, Items, Category, Description, Remark, Note, ColumnCount };

    // `done` runs after 匯入 has written (or failed to write) and the window has closed; never after 取消.
    InvoicePreview(AppContext& ctx, RecordStore& store, InvoiceImport::Plan plan, QStringList categories,
                   const QString& fileName, std::function<void(const InvoiceImport::Outcome&)> done, QWidget* parent);

    const QList<InvoiceImport::Row>& rows() const { return m_rows; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls(const QString& fileName, const InvoiceImport::Plan& plan);
    void fillTable();
    void refreshRow(int row);
    void refreshTotal();
    void cellChanged(QTableWidgetItem* item);
    void categoryChosen(int row, const QString& category);
    // Takes a row's edit; a row that could not be taken before and can now is ticked.
    void changeRow(int row, const std::function<void(InvoiceImport::Row&)>& change);
    void 匯入_Click();
    void 取消_Click();

    AppContext& m_ctx;
    RecordStore& m_store;
    QList<InvoiceImport::Row> m_rows;
    QStringList m_categories;
    std::function<void(const InvoiceImport::Outcome&)> m_done;
    bool m_filling = false;

    QTableWidget* 發票清單 = nullptr;
    QLabel* 匯入合計 = nullptr;
    PictureButton* 匯入 = nullptr;
    PictureButton* 取消 = nullptr;
    KeptDrawing* m_drawing = nullptr;
};

// Reads the file at `path` and opens its preview, or tells why it cannot be imported (nothing is written then).
// Returns the preview, or null when none opened.
InvoicePreview* OpenInvoiceFile(AppContext& ctx, RecordStore& store, const QStringList& categories, const QString& path,
                                std::function<void(const InvoiceImport::Outcome&)> done, QWidget* parent);
