-- The collector's tables. Applied at every start of the collector; every statement may run again.

-- One row per event, as the game sent it. `id` is the event's random id, made once on the device:
-- a batch sent again after a kill or an outage carries the same ids, and the unique index keeps
-- each event once. `row_id` is the order of arrival; one device sends its batches one at a time
-- and in order, so for one device it is the order the events were logged in.
CREATE TABLE IF NOT EXISTS events (
    row_id      bigserial PRIMARY KEY,
    id          text        NOT NULL,
    name        text        NOT NULL,
    params      jsonb       NOT NULL DEFAULT '{}'::jsonb,
    version     text        NOT NULL,
    day         date        NOT NULL,
    -- Only with the player's consent, never in family mode: where and when, and the session
    -- (the device's start counter, which identifies no device) and the event's place in it.
    platform    text,
    ts          timestamptz,
    session     bigint,
    seq         bigint,
    -- A crash report's last breadcrumbs, oldest first.
    breadcrumbs jsonb,
    received_at timestamptz NOT NULL DEFAULT now()
);

CREATE UNIQUE INDEX IF NOT EXISTS events_id ON events (id);
-- The dashboard's plots read a span of days by event name; the retention job deletes by day.
CREATE INDEX IF NOT EXISTS events_day_name ON events (day, name);
