#pragma once

#include <QByteArray>
#include <QtGlobal>

// A realistic month file in code page 950: Traditional Chinese categories and descriptions, days in rising
// order, whole amounts and amounts with decimals, remarks now and then, and a few lines in the form that a delete
// leaves (12,12,0). The same seed gives the same bytes.
QByteArray GenerateMonth(int records, quint32 seed = 1);
