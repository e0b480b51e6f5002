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
        // Records no one can forge or jam, and moulds in the record.
        //
        // On the workstation: an insert never replaces an entry (INSERT OR
        // REPLACE, REPLACE and an upsert delete or update without the update
        // and delete triggers above seeing it): any insert whose UUID,
        // workstation and number, or id is there already is refused. (NEW.id
        // is -1 in a BEFORE trigger when SQLite gives the id.) The entries
        // the server refused for what they hold, with its reason: no longer
        // waiting, kept here.
        //
        // On the server: the schema's rows are the owner's only, whatever a
        // workstation's role was granted; the server, not the sender, gives
        // an entry its id and its time, and records the role that sent it
        // (session_user: current_user is the owner inside the function).
        //
        // On both: the box and the wall of the silicone mould a volume was
        // measured for, NULL for any other volume.
        {3,
         1,
         {QStringLiteral("ALTER TABLE entries ADD COLUMN mould_length_mm REAL"),
          QStringLiteral("ALTER TABLE entries ADD COLUMN mould_width_mm REAL"),
          QStringLiteral("ALTER TABLE entries ADD COLUMN mould_height_mm REAL"),
          QStringLiteral("ALTER TABLE entries ADD COLUMN mould_wall_mm REAL"),
          QStringLiteral("CREATE TRIGGER entries_never_replaced BEFORE INSERT ON entries"
                         " WHEN EXISTS (SELECT 1 FROM entries WHERE uuid = NEW.uuid)"
                         " OR EXISTS (SELECT 1 FROM entries WHERE host = NEW.host"
                         " AND sequence = NEW.sequence)"
                         " OR (NEW.id <> -1 AND EXISTS (SELECT 1 FROM entries WHERE id = NEW.id))"
                         " BEGIN SELECT RAISE(ABORT, 'journal entries are never replaced'); END"),
          QStringLiteral("CREATE TRIGGER entry_search_never_replaced BEFORE INSERT ON entry_search"
                         " WHEN EXISTS (SELECT 1 FROM entry_search WHERE id = NEW.id)"
                         " BEGIN SELECT RAISE(ABORT, 'journal entries are never replaced'); END"),
          QStringLiteral("CREATE TABLE server_refused ("
                         " id INTEGER PRIMARY KEY REFERENCES entries (id),"
                         " refused_utc TEXT NOT NULL,"
                         " reason TEXT NOT NULL)"),
          QStringLiteral("CREATE TRIGGER server_refused_never_replaced BEFORE INSERT ON"
                         " server_refused WHEN EXISTS (SELECT 1 FROM server_refused WHERE id ="
                         " NEW.id) BEGIN SELECT RAISE(ABORT, 'journal entries are never"
                         " replaced'); END"),
          QStringLiteral("CREATE TRIGGER server_refused_never_change BEFORE UPDATE ON"
                         " server_refused BEGIN SELECT RAISE(ABORT, 'journal entries are never"
                         " changed'); END"),
          QStringLiteral("CREATE TRIGGER server_refused_never_removed BEFORE DELETE ON"
                         " server_refused BEGIN SELECT RAISE(ABORT, 'journal entries are never"
                         " removed'); END")},
         {QStringLiteral("ALTER TABLE entries ADD COLUMN mould_length_mm DOUBLE PRECISION"),
          QStringLiteral("ALTER TABLE entries ADD COLUMN mould_width_mm DOUBLE PRECISION"),
          QStringLiteral("ALTER TABLE entries ADD COLUMN mould_height_mm DOUBLE PRECISION"),
          QStringLiteral("ALTER TABLE entries ADD COLUMN mould_wall_mm DOUBLE PRECISION"),
          QStringLiteral("ALTER TABLE entries ADD COLUMN recorded_by TEXT"),
          QStringLiteral("CREATE FUNCTION journal_owner_only() RETURNS trigger"
                         " LANGUAGE plpgsql AS $$ BEGIN"
                         " IF NOT pg_has_role(current_user,"
                         " (SELECT relowner FROM pg_catalog.pg_class WHERE oid = TG_RELID),"
                         " 'MEMBER') THEN"
                         " RAISE EXCEPTION 'only the owner of the journal changes its schema'"
                         " USING ERRCODE = '42501';"
                         " END IF;"
                         " RETURN COALESCE(NEW, OLD);"
                         " END $$"),
          QStringLiteral("CREATE TRIGGER journal_schema_owner_only BEFORE INSERT OR UPDATE OR"
                         " DELETE ON journal_schema FOR EACH ROW EXECUTE FUNCTION"
                         " journal_owner_only()"),
          QStringLiteral("CREATE FUNCTION entries_stamped_by_server() RETURNS trigger"
                         " LANGUAGE plpgsql SECURITY DEFINER"
                         " SET search_path = pg_catalog, pg_temp AS $$ BEGIN"
                         " NEW.id := nextval(pg_get_serial_sequence("
                         "format('%I.%I', TG_TABLE_SCHEMA, TG_TABLE_NAME), 'id'));"
                         " NEW.server_utc := now();"
                         " NEW.recorded_by := session_user;"
                         " RETURN NEW;"
                         " END $$"),
          QStringLiteral("CREATE TRIGGER entries_stamped_by_server BEFORE INSERT ON entries"
                         " FOR EACH ROW EXECUTE FUNCTION entries_stamped_by_server()")}},
    };
    return migrations;
}
