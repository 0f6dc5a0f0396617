// The reasons the rules give for a message, kept as a kind and its arguments so that each can
// be written in either language at any time: the reason grid is rendered anew when the language
// changes, never translated word by word (a word inside an address or a subject stays as it is).
#pragma once

#include "Language.h"
#include "MainState.h"
#include "ReasonKind.h"

#include <QString>
#include <QStringList>

struct RenderedReason {
    QString text;
    QString filter;
};

// The reason's text and rule family in a language.
RenderedReason RenderReason(ReasonKind kind, const QStringList& args, Language language);
// The image a reason of this kind shows in the reason grid.
int ReasonImage(ReasonKind kind);

// `AddReason`: fills the last row of AdvMotivos with the message index, the reason in the
// state's language, its family and image, keeps the kind and arguments in the hidden columns,
// and appends a new empty row.
void AddReason(MainState& state, int index, ReasonKind kind, const QStringList& args = {});
// Writes every reason of the grid anew in a language (rows without a kind are left alone).
void RenderReasonGrid(ExtGridData& reasons, Language language);
// The kind and arguments kept in a row of AdvMotivos.
ReasonKind ReasonKindAt(const ExtGridData& reasons, int row);
QStringList ReasonArgsAt(const ExtGridData& reasons, int row);
