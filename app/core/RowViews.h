// Typed reading of the rows that many places read: an account row of AdvContas, a message row
// of Adv or AdvApagadas, a rule row of AdvFiltros. The grids stay the storage; these views name
// each field's column and compare each stored word once, so callers never spell either.
#pragma once

#include "MainState.h"
#include "StoredWords.h"

#include <QString>

class GridRowView {
public:
    GridRowView(const ExtGridData& grid, int row) : m_grid(grid), m_row(row) {}
    int row() const { return m_row; }

protected:
    QString cell(int col) const { return m_grid.Cells(col, m_row); }
    bool cellIs(int col, const char16_t* word) const { return m_grid.Cells(col, m_row) == word; }
    bool cellIsEmpty(int col) const { return m_grid.CellIsEmpty(col, m_row); }

private:
    const ExtGridData& m_grid;
    int m_row;
};

class AccountRowView : public GridRowView {
public:
    using GridRowView::GridRowView;
    bool isSelected() const { return cellIs(AccountRow::Selected, StoredWord::Ticked); }
    // The password is asked at each check ("Desativada" / "Disable"), not stored.
    bool asksPassword() const;
    QString name() const { return cell(AccountRow::Name); }
    QString userName() const { return cell(AccountRow::UserName); }
    QString pop3Server() const { return cell(AccountRow::Pop3Server); }
    QString address() const { return cell(AccountRow::Address); }
    QString webMailFlag() const { return cell(AccountRow::WebMail); }
    bool isWebMail() const { return cellIs(AccountRow::WebMail, StoredWord::WebMailYes); }
};

class MessageRowView : public GridRowView {
public:
    using GridRowView::GridRowView;
    // A row that holds a message (the grids keep an empty row at the end while a check runs).
    bool holdsMessage() const { return !cellIsEmpty(MessageRow::SizeKb); }
    bool isTicked() const { return cellIs(MessageRow::Tick, StoredWord::Ticked); }
    bool isDeleted() const { return cellIs(MessageRow::DeletedNote, StoredWord::Deleted); }
    bool wasReadWhole() const { return cellIs(MessageRow::WholeRead, StoredWord::WholeRead); }
    QString accountName() const { return cell(MessageRow::AccountName); }
    double sizeKb() const { return cell(MessageRow::SizeKb).toDouble(); }
};

class FilterRuleView : public GridRowView {
public:
    using GridRowView::GridRowView;
    bool isActive() const { return cellIs(FilterRule::Active, StoredWord::Ticked); }
    QString content() const { return cell(FilterRule::Content); }
};
