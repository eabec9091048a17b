-- The device's music library (/var/mobile/Media/iTunes_Control/iTunes/MediaLibrary.sqlitedb).
-- Read by the music library stand-in and the download queue stand-in, and by
-- scripts/make-demo-device, which writes the demo device's library from it.
CREATE TABLE IF NOT EXISTS base_location (
    base_location_id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE
);
CREATE TABLE IF NOT EXISTS item (
    item_pid INTEGER PRIMARY KEY,
    media_type INTEGER NOT NULL DEFAULT 0,
    location_kind_id INTEGER NOT NULL DEFAULT 0,
    base_location_id INTEGER NOT NULL DEFAULT 0,
    date_added INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS item_extra (
    item_pid INTEGER PRIMARY KEY,
    title TEXT NOT NULL DEFAULT '',
    sort_title TEXT,
    location TEXT NOT NULL DEFAULT '',
    file_size INTEGER NOT NULL DEFAULT 0,
    integrity BLOB,
    date_purchased INTEGER NOT NULL DEFAULT 0,
    date_released TEXT,
    year INTEGER NOT NULL DEFAULT 0,
    track_number INTEGER NOT NULL DEFAULT 0,
    total_time_ms REAL NOT NULL DEFAULT 0,
    artist TEXT,
    album TEXT,
    genre TEXT,
    composer TEXT,
    copyright TEXT,
    episode_guid TEXT,
    has_artwork INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS item_search (
    item_pid INTEGER PRIMARY KEY,
    search_title TEXT NOT NULL DEFAULT '',
    search_artist TEXT NOT NULL DEFAULT '',
    search_album TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS item_stats (
    item_pid INTEGER NOT NULL,
    has_been_played INTEGER NOT NULL DEFAULT 0,
    play_count INTEGER NOT NULL DEFAULT 0,
    date_played INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS item_stats_pid ON item_stats (item_pid);
