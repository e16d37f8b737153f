#include "db/ProgramStatus.h"

#include "base/WideText.h"

namespace {

std::string AnsiName(std::u16string_view name) { return TextToBytes(name, CP_ACP); }

} // namespace

void ProgramStatusQuery::Close() noexcept {
    connection_ = nullptr;
    name_.clear();
    first_.reset();
}

void ProgramStatusQuery::Open(const OdbcConnection& connection, std::u16string_view name) {
    Close();
    OdbcStatement select(connection, u"SELECT PROGRAMSTATUSID, STATUS FROM PROGRAMSTATUS\r\nWHERE NAME = ?");
    select.BindAnsiText(1, AnsiName(name), kProgramStatusNameSize);
    select.Execute();
    std::optional<ProgramStatusRow> first;
    if (select.Fetch()) {
        const auto id = select.Integer(1);
        if (!id) throw OdbcError(L"PROGRAMSTATUS tablosunun bir satırında PROGRAMSTATUSID yok.");
        first = ProgramStatusRow{*id, select.Integer(2)};
    }
    // Only the first row is wanted; some drivers allow one open result per connection.
    select.CloseCursor();
    connection_ = &connection;
    name_ = name;
    first_ = first;
}

const OdbcConnection& ProgramStatusQuery::Connection() const {
    if (!connection_) throw OdbcError(L"PROGRAMSTATUS sorgusu açık değil.");
    return *connection_;
}

void ProgramStatusQuery::UpdateFirst(std::int32_t status) {
    const OdbcConnection& connection = Connection();
    if (!first_) throw OdbcError(L"PROGRAMSTATUS sorgusunda güncellenecek satır yok.");
    const bool wasNull = !first_->status;
    OdbcStatement update(connection,
                         wasNull ? u"UPDATE PROGRAMSTATUS SET STATUS = ? WHERE PROGRAMSTATUSID = ? AND STATUS IS NULL"
                                 : u"UPDATE PROGRAMSTATUS SET STATUS = ? WHERE PROGRAMSTATUSID = ? AND STATUS = ?");
    update.BindInteger(1, status);
    update.BindInteger(2, first_->id);
    if (!wasNull) update.BindInteger(3, *first_->status);
    update.Execute();
    // A driver may count the rows as unknown (-1: SQL Server with NOCOUNT on), and a trigger may write the row
    // without counting it: unless exactly the one row is counted, the row read back tells what happened.
    if (update.RowCount() != 1 && StatusNow() != status) {
        throw OdbcError(L"PROGRAMSTATUS tablosunun \"" + AsWide(name_) + L"\" satırı (PROGRAMSTATUSID " +
                        std::to_wstring(first_->id) +
                        L") okunduktan sonra başkası tarafından değiştirildi ya da silindi. Hiçbir şey yazılmadı.");
    }
    first_->status = status;
}

std::optional<std::int32_t> ProgramStatusQuery::StatusNow() const {
    OdbcStatement select(Connection(), u"SELECT STATUS FROM PROGRAMSTATUS WHERE PROGRAMSTATUSID = ?");
    select.BindInteger(1, first_->id);
    select.Execute();
    std::optional<std::int32_t> status;
    if (select.Fetch()) status = select.Integer(1);
    select.CloseCursor();
    return status;
}

void ProgramStatusQuery::Append(std::int32_t status) {
    const OdbcConnection& connection = Connection();
    OdbcStatement insert(connection, u"INSERT INTO PROGRAMSTATUS (NAME, STATUS) VALUES (?, ?)");
    insert.BindAnsiText(1, AnsiName(name_), kProgramStatusNameSize);
    insert.BindInteger(2, status);
    insert.Execute();
}
