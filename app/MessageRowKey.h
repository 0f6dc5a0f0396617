// What finds the message of an inbox row again on its server: the row keeps the message's
// UIDL, size, header digest and Message-ID, which a later session matches against its list.
#pragma once

#include "ExtGridData.h"
#include "Pop3MessageKey.h"

Pop3MessageKey KeyOfRow(const ExtGridData& adv, int row);
void SetKeyOfRow(ExtGridData& adv, int row, const Pop3MessageKey& key);
