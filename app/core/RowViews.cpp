#include "RowViews.h"

#include "Accounts.h"

bool AccountRowView::asksPassword() const {
    const QString state = cell(AccountRow::PasswordState);
    return state == PasswordAskedState(Language::Portuguese) ||
           state == PasswordAskedState(Language::English);
}
