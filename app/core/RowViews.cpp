/*
 * Decides, through IsPasswordAskedState, whether an account row's password is asked.
 */
#include "RowViews.h"

#include "Accounts.h"

bool AccountRowView::asksPassword() const {
    return IsPasswordAskedState(cell(AccountRow::PasswordState));
}
