-- Everything here stays on the device. Pixels are never stored: only the block tree and its plain rendering.

-- User settings and remembered state, one row per key, every value as text.
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

-- The timeline: one row per entry. Times are ISO 8601 in UTC with milliseconds and a
-- trailing Z, all of one width, so comparing them as text compares them in time.
CREATE TABLE captures (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    created_at TEXT NOT NULL,
    kind TEXT NOT NULL DEFAULT 'capture' CHECK (kind IN ('capture', 'session')),
    format TEXT NOT NULL CHECK (format IN ('plain', 'rich', 'markdown', 'visual')),
    word_count INTEGER NOT NULL,
    line_count INTEGER NOT NULL,
    block_count INTEGER NOT NULL,
    os TEXT NOT NULL,
    model_id TEXT NOT NULL,
    model_version TEXT NOT NULL,
    plain_text TEXT NOT NULL,
    tree_json TEXT NOT NULL
);

-- Newest-first listing and the retention sweep.
CREATE INDEX captures_created_at ON captures (created_at DESC);
