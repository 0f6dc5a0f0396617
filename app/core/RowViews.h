// Typed reading of the rows that many places read: an account row of AdvContas, a message row
// of Adv or AdvApagadas, a rule row of AdvFiltros; and the writing of a message row. The grids
// stay the storage; these views name each field's column and compare and write each stored
// word once, so callers never spell either.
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
    int cellAsInteger(int col) const { return m_grid.CellAsInteger(col, m_row); }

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
    bool hasAttachments() const {
        return cellIs(MessageRow::AttachmentNote, StoredWord::Attachment);
    }
    bool isFavourite() const { return cellIs(MessageRow::FavouriteNote, StoredWord::Favourite); }
    // Marked by a rule, a list or a virus rule, and so counted in MarkedCount.
    bool isMarked() const { return !cellIsEmpty(MessageRow::MarkNote); }
    bool isWebMail() const { return cellIs(MessageRow::WebMail, StoredWord::WebMailYes); }

    QString sender() const { return cell(MessageRow::Sender); }
    QString subject() const { return cell(MessageRow::Subject); }
    QString date() const { return cell(MessageRow::Date); }
    QString recipients() const { return cell(MessageRow::Recipients); }
    QString accountName() const { return cell(MessageRow::AccountName); }
    QString accountAddress() const { return cell(MessageRow::AccountAddress); }
    // The connection the message was read on.
    QString userName() const { return cell(MessageRow::UserName); }
    QString password() const { return cell(MessageRow::Password); }
    QString pop3Server() const { return cell(MessageRow::Pop3Server); }
    // Header values, bare addresses.
    QString deliveredTo() const { return cell(MessageRow::DeliveredTo); }
    QString replyTo() const { return cell(MessageRow::ReplyTo); }
    QString returnPath() const { return cell(MessageRow::ReturnPath); }
    QString fromHeader() const { return cell(MessageRow::FromHeader); }
    double sizeKb() const { return cell(MessageRow::SizeKb).toDouble(); }
    QString sizeKbText() const { return cell(MessageRow::SizeKb); }
    // The inbox row the message was read into: its texts and attachments are kept by it.
    int messageIndex() const { return cellAsInteger(MessageRow::MessageIndex); }
    QString messageIndexText() const { return cell(MessageRow::MessageIndex); }
    // What finds the message again on the server (see Pop3MessageKey).
    QString uidl() const { return cell(MessageRow::Uidl); }
    QString byteSizeText() const { return cell(MessageRow::ByteSize); }
    QString headerDigest() const { return cell(MessageRow::HeaderDigest); }
    QString messageId() const { return cell(MessageRow::MessageId); }
};

// The same row, written: the check fills it, the deletion, the inbox menu and the viewers mark
// it. Pictures are numbers of GridImage.
class MessageRowWriter : public MessageRowView {
public:
    MessageRowWriter(ExtGridData& grid, int row) : MessageRowView(grid, row), m_data(grid) {}

    bool hasTickBox() const { return m_data.HasCheckBox(MessageRow::Tick, row()); }
    void addTickBox(bool ticked) { m_data.AddCheckBox(MessageRow::Tick, row(), ticked, true); }
    void setTicked(bool ticked) {
        set(MessageRow::Tick, ticked ? StoredWord::Ticked : StoredWord::Cleared);
    }
    void setDeleted() { set(MessageRow::DeletedNote, StoredWord::Deleted); }
    void setReadWhole(bool whole) {
        set(MessageRow::WholeRead, whole ? StoredWord::WholeRead : u"");
    }
    void setHasAttachments(bool found) {
        set(MessageRow::AttachmentNote, found ? StoredWord::Attachment : u"");
    }
    void setFavourite() { set(MessageRow::FavouriteNote, StoredWord::Favourite); }
    void setMarkNote(const QString& note) { set(MessageRow::MarkNote, note); }

    void setSender(const QString& text) { set(MessageRow::Sender, text); }
    void setSubject(const QString& text) { set(MessageRow::Subject, text); }
    void setDate(const QString& text) { set(MessageRow::Date, text); }
    void setRecipients(const QString& text) { set(MessageRow::Recipients, text); }
    void setSizeKb(const QString& text) { set(MessageRow::SizeKb, text); }
    void setAccountName(const QString& text) { set(MessageRow::AccountName, text); }
    void setAccountAddress(const QString& text) { set(MessageRow::AccountAddress, text); }
    void setWebMailFlag(const QString& flag) { set(MessageRow::WebMail, flag); }
    void setMessageNumber(int number) {
        m_data.SetCellAsInteger(MessageRow::MessageNumber, row(), number);
    }
    void setMessageIndex(int index) {
        m_data.SetCellAsInteger(MessageRow::MessageIndex, row(), index);
    }
    void setUserName(const QString& text) { set(MessageRow::UserName, text); }
    void setPassword(const QString& text) { set(MessageRow::Password, text); }
    void setPop3Server(const QString& text) { set(MessageRow::Pop3Server, text); }
    void setXMailer(const QString& text) { set(MessageRow::XMailer, text); }
    void setDeliveredTo(const QString& text) { set(MessageRow::DeliveredTo, text); }
    void setReplyTo(const QString& text) { set(MessageRow::ReplyTo, text); }
    void setReturnPath(const QString& text) { set(MessageRow::ReturnPath, text); }
    void setFromHeader(const QString& text) { set(MessageRow::FromHeader, text); }
    void setUidl(const QString& text) { set(MessageRow::Uidl, text); }
    void setByteSize(const QString& text) { set(MessageRow::ByteSize, text); }
    void setHeaderDigest(const QString& text) { set(MessageRow::HeaderDigest, text); }
    void setMessageId(const QString& text) { set(MessageRow::MessageId, text); }

    void setTickPicture(int image) { picture(MessageRow::Tick, image); }
    void setReadStatePicture(int image) { picture(MessageRow::ReadState, image); }
    void setFilterPicture(int image) { picture(MessageRow::FilterImage, image); }
    void setVirusPicture(int image) { picture(MessageRow::VirusImage, image); }

private:
    void set(int col, const QString& text) { m_data.SetCells(col, row(), text); }
    void set(int col, const char16_t* word) { set(col, QString::fromUtf16(word)); }
    void picture(int col, int image) { m_data.SetCellImage(col, row(), image, 0, 0); }

    ExtGridData& m_data;
};

class FilterRuleView : public GridRowView {
public:
    using GridRowView::GridRowView;
    bool isActive() const { return cellIs(FilterRule::Active, StoredWord::Ticked); }
    QString content() const { return cell(FilterRule::Content); }
};
