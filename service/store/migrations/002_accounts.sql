-- Accounts. A lock after too many wrong passwords ends by itself at
-- LockedUntil ('' = not locked). Users log in by UserId or by EMail, so no
-- live user's UserId or EMail may equal another live user's UserId or EMail.

ALTER TABLE dbo.USERS ADD COLUMN LockedUntil TEXT NOT NULL DEFAULT '';

CREATE TRIGGER dbo.TR_USERS_LOGIN_NAMES_INSERT BEFORE INSERT ON USERS
WHEN NEW.RecStat = 1 AND EXISTS (
    SELECT 1 FROM USERS o WHERE o.RecStat = 1 AND o.UserId <> NEW.UserId
    AND (o.UserId = NEW.EMail COLLATE NOCASE
         OR (o.EMail <> '' AND (o.EMail = NEW.UserId COLLATE NOCASE OR o.EMail = NEW.EMail COLLATE NOCASE))))
BEGIN
    SELECT RAISE(ABORT, 'login name taken');
END;

CREATE TRIGGER dbo.TR_USERS_LOGIN_NAMES_UPDATE BEFORE UPDATE OF UserId, EMail, RecStat ON USERS
WHEN NEW.RecStat = 1 AND EXISTS (
    SELECT 1 FROM USERS o WHERE o.RecStat = 1 AND o.UserId <> NEW.UserId
    AND (o.UserId = NEW.EMail COLLATE NOCASE
         OR (o.EMail <> '' AND (o.EMail = NEW.UserId COLLATE NOCASE OR o.EMail = NEW.EMail COLLATE NOCASE))))
BEGIN
    SELECT RAISE(ABORT, 'login name taken');
END;
