#include "JournalSchema.h"

const char *const JournalVersionTable = "CREATE TABLE IF NOT EXISTS journal_schema ("
                                        " version INTEGER PRIMARY KEY,"
                                        " oldest_writer INTEGER NOT NULL,"
                                        " applied_utc TEXT NOT NULL,"
                                        " program_version TEXT NOT NULL)";

const QList<JournalMigration> &journalMigrations()
{
    // Times are ISO 8601 UTC texts with milliseconds ("2026-12-16T09:30:00.000Z"),
    // which sort as the instants do; dates are "2026-12-16". A weight not taken
    // is NULL, its source ''. entries_totals holds every column the grams per
    // material need, so that they are summed without reading the rows.
    // entry_search holds, for each entry (same id), its lots, mould and note in
    // lower case (Unicode), apart by U+001F: what a text filter searches, a
    // narrow table read far faster than the entries; every writer fills it in
    // the entry's transaction. Both tables are append-only: the triggers
    // refuse any change or removal, whoever asks.
    static const QList<JournalMigration> migrations = {
        {1,
         1,
         {QStringLiteral("CREATE TABLE entries ("
                         " id INTEGER PRIMARY KEY,"
                         " uuid TEXT NOT NULL UNIQUE,"
                         " recorded_utc TEXT NOT NULL,"
                         " time_zone TEXT NOT NULL,"
                         " utc_offset_s INTEGER NOT NULL,"
                         " sequence INTEGER NOT NULL,"
                         " host TEXT NOT NULL,"
                         " operator TEXT NOT NULL,"
                         " material TEXT NOT NULL,"
                         " density REAL NOT NULL,"
                         " part_a INTEGER NOT NULL,"
                         " part_b INTEGER NOT NULL,"
                         " top_part TEXT NOT NULL CHECK (top_part IN ('A', 'B')),"
                         " volume_mm3 REAL NOT NULL,"
                         " volume_source TEXT NOT NULL,"
                         " model_file TEXT NOT NULL,"
                         " model_sha256 TEXT NOT NULL,"
                         " pieces INTEGER NOT NULL,"
                         " losses_percent REAL NOT NULL,"
                         " residue_g REAL NOT NULL,"
                         " target_a_g REAL NOT NULL,"
                         " target_b_g REAL NOT NULL,"
                         " real_a_g REAL,"
                         " real_a_source TEXT NOT NULL,"
                         " real_b_g REAL,"
                         " real_b_source TEXT NOT NULL,"
                         " ratio_error_percent REAL,"
                         " tolerance_percent REAL,"
                         " in_tolerance INTEGER CHECK (in_tolerance IN (0, 1)),"
                         " lot_a TEXT NOT NULL,"
                         " lot_a_opened TEXT,"
                         " lot_b TEXT NOT NULL,"
                         " lot_b_opened TEXT,"
                         " mould TEXT NOT NULL,"
                         " note TEXT NOT NULL,"
                         " program_version TEXT NOT NULL,"
                         " corrects TEXT,"
                         " UNIQUE (host, sequence))"),
          QStringLiteral("CREATE INDEX entries_by_material ON entries (material, id)"),
          QStringLiteral("CREATE INDEX entries_by_operator ON entries (operator, id)"),
          QStringLiteral("CREATE INDEX entries_by_time ON entries (recorded_utc)"),
          QStringLiteral("CREATE INDEX entries_by_corrects ON entries (corrects)"
                         " WHERE corrects IS NOT NULL"),
          QStringLiteral("CREATE INDEX entries_totals ON entries (material, real_a_g, target_a_g,"
                         " real_b_g, target_b_g, uuid)"),
          QStringLiteral("CREATE TABLE entry_search ("
                         " id INTEGER PRIMARY KEY REFERENCES entries (id),"
                         " text TEXT NOT NULL)"),
          QStringLiteral("CREATE TRIGGER entries_never_change BEFORE UPDATE ON entries"
                         " BEGIN SELECT RAISE(ABORT, 'journal entries are never changed'); END"),
          QStringLiteral("CREATE TRIGGER entries_never_removed BEFORE DELETE ON entries"
                         " BEGIN SELECT RAISE(ABORT, 'journal entries are never removed'); END"),
          QStringLiteral("CREATE TRIGGER entry_search_never_change BEFORE UPDATE ON entry_search"
                         " BEGIN SELECT RAISE(ABORT, 'journal entries are never changed'); END"),
          QStringLiteral("CREATE TRIGGER entry_search_never_removed BEFORE DELETE ON entry_search"
                         " BEGIN SELECT RAISE(ABORT, 'journal entries are never removed'); END")},
         {QStringLiteral("CREATE TABLE entries ("
                         " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
                         " uuid UUID NOT NULL UNIQUE,"
                         " recorded_utc TIMESTAMPTZ NOT NULL,"
                         " time_zone TEXT NOT NULL,"
                         " utc_offset_s INTEGER NOT NULL,"
                         " sequence BIGINT NOT NULL,"
                         " host TEXT NOT NULL,"
                         " operator TEXT NOT NULL,"
                         " material TEXT NOT NULL,"
                         " density DOUBLE PRECISION NOT NULL,"
                         " part_a INTEGER NOT NULL,"
                         " part_b INTEGER NOT NULL,"
                         " top_part TEXT NOT NULL CHECK (top_part IN ('A', 'B')),"
                         " volume_mm3 DOUBLE PRECISION NOT NULL,"
                         " volume_source TEXT NOT NULL,"
                         " model_file TEXT NOT NULL,"
                         " model_sha256 TEXT NOT NULL,"
                         " pieces INTEGER NOT NULL,"
                         " losses_percent DOUBLE PRECISION NOT NULL,"
                         " residue_g DOUBLE PRECISION NOT NULL,"
                         " target_a_g DOUBLE PRECISION NOT NULL,"
                         " target_b_g DOUBLE PRECISION NOT NULL,"
                         " real_a_g DOUBLE PRECISION,"
                         " real_a_source TEXT NOT NULL,"
                         " real_b_g DOUBLE PRECISION,"
                         " real_b_source TEXT NOT NULL,"
                         " ratio_error_percent DOUBLE PRECISION,"
                         " tolerance_percent DOUBLE PRECISION,"
                         " in_tolerance INTEGER CHECK (in_tolerance IN (0, 1)),"
                         " lot_a TEXT NOT NULL,"
                         " lot_a_opened DATE,"
                         " lot_b TEXT NOT NULL,"
                         " lot_b_opened DATE,"
                         " mould TEXT NOT NULL,"
                         " note TEXT NOT NULL,"
                         " program_version TEXT NOT NULL,"
                         " corrects UUID,"
                         " UNIQUE (host, sequence))"),
          QStringLiteral("CREATE INDEX entries_by_material ON entries (material, id)"),
          QStringLiteral("CREATE INDEX entries_by_operator ON entries (operator, id)"),
          QStringLiteral("CREATE INDEX entries_by_time ON entries (recorded_utc)"),
          QStringLiteral("CREATE INDEX entries_by_corrects ON entries (corrects)"
                         " WHERE corrects IS NOT NULL"),
          QStringLiteral("CREATE INDEX entries_totals ON entries (material, real_a_g, target_a_g,"
                         " real_b_g, target_b_g, uuid)"),
          QStringLiteral("CREATE TABLE entry_search ("
                         " id BIGINT PRIMARY KEY REFERENCES entries (id),"
                         " text TEXT NOT NULL)"),
          QStringLiteral("CREATE FUNCTION journal_never_changed() RETURNS trigger"
                         " LANGUAGE plpgsql AS $$ BEGIN"
                         " RAISE EXCEPTION 'journal entries are never changed nor removed';"
                         " END $$"),
          QStringLiteral("CREATE TRIGGER entries_never_change BEFORE UPDATE OR DELETE ON entries"
                         " FOR EACH ROW EXECUTE FUNCTION journal_never_changed()"),
          QStringLiteral("CREATE TRIGGER entries_never_emptied BEFORE TRUNCATE ON entries"
                         " FOR EACH STATEMENT EXECUTE FUNCTION journal_never_changed()"),
          QStringLiteral("CREATE TRIGGER entry_search_never_change BEFORE UPDATE OR DELETE"
                         " ON entry_search FOR EACH ROW EXECUTE FUNCTION journal_never_changed()"),
          QStringLiteral("CREATE TRIGGER entry_search_never_emptied BEFORE TRUNCATE ON entry_search"
                         " FOR EACH STATEMENT EXECUTE FUNCTION journal_never_changed()")}},
        // The shop's server. On the workstation: the entries written to its
        // journal while the server could not be reached, until they reach it
        // (rows removed once sent; the entries stay). On the server: the
        // workstation's clock when it sent the entry, and the server's own.
        {2,
         1,
         {QStringLiteral("CREATE TABLE server_waiting ("
                         " id INTEGER PRIMARY KEY REFERENCES entries (id))")},
         {QStringLiteral("ALTER TABLE entries ADD COLUMN sent_utc TIMESTAMPTZ"),
          QStringLiteral("ALTER TABLE entries ADD COLUMN server_utc TIMESTAMPTZ NOT NULL"
                         " DEFAULT now()")}},
    };
    return migrations;
}
