// The texts of the statistics and log maintenance windows that more than one place uses, in
// both languages (0 Portuguese, 1 English).
#pragma once

#include <QString>
#include <QStringList>

namespace StatisticsTexts {

// The three kinds in the bar charts: deleted, marked, accepted.
QStringList seriesTitles(int languageFlag);
// The pie's slices: deleted, marked, accepted.
QStringList pieLabels(int languageFlag);
// A slice's label with its count and its share of the whole: "Excluidas: 1.234 (25,0%)".
QString pieSliceLabel(int languageFlag, const QString& label, qint64 count, qint64 total);
// The name a printout goes by (the job, and the file a print dialog proposes): "Qor - " and
// what is printed, with no dot, since the dialog takes what follows one for an extension.
QString printDocumentName(const QString& what);
// Short month names, January first.
QStringList monthNames(int languageFlag);
// Headers of the sender tables before they are filled, and their titles once they are.
QStringList acceptedHeaders(int languageFlag);
QStringList deletedHeaders(int languageFlag);
QStringList acceptedTitles(int languageFlag);
QStringList deletedTitles(int languageFlag);
// Headers of the log table's first seven columns.
QStringList logHeaders(int languageFlag);
QString notAvailable(int languageFlag);
QString printFailed(int languageFlag, const QString& where);

} // namespace StatisticsTexts
