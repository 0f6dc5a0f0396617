// The texts of the statistics and log maintenance windows that more than one place uses, in
// both languages.
#pragma once

#include "Language.h"

#include <QString>
#include <QStringList>

namespace StatisticsTexts {

// The three kinds in the bar charts: deleted, marked, accepted.
QStringList SeriesTitles(Language language);
// The pie's slices: deleted, marked, accepted.
QStringList PieLabels(Language language);
// A slice's label with its count and its share of the whole: "Excluidas: 1.234 (25,0%)".
QString PieSliceLabel(Language language, const QString& label, qint64 count, qint64 total);
// The name a printout goes by (the job, and the file a print dialog proposes): "Qor - " and
// what is printed, with no dot, since the dialog takes what follows one for an extension.
QString PrintDocumentName(const QString& what);
// Short month names, January first.
QStringList MonthNames(Language language);
// Headers of the sender tables before they are filled, and their titles once they are.
QStringList AcceptedHeaders(Language language);
QStringList DeletedHeaders(Language language);
QStringList AcceptedTitles(Language language);
QStringList DeletedTitles(Language language);
// Headers of the log table's first seven columns.
QStringList LogHeaders(Language language);
QString PrintFailed(Language language, const QString& where);

} // namespace StatisticsTexts
