-- Accounts. A lock after too many wrong passwords ends by itself at
-- LockedUntil ('' = not locked). Users log in by UserId or by EMail, so each
-- login name of a live user (USER_LOGIN_NAMES) names that user alone.

ALTER TABLE dbo.USERS ADD COLUMN LockedUntil TEXT NOT NULL DEFAULT '';

CREATE VIEW dbo.USER_LOGIN_NAMES AS
    SELECT UserId, UserId AS LoginName FROM USERS WHERE RecStat = 1
    UNION ALL
    SELECT UserId, EMail AS LoginName FROM USERS WHERE RecStat = 1 AND EMail <> '';

CREATE TRIGGER dbo.TR_USERS_LOGIN_NAMES_INSERT BEFORE INSERT ON USERS
WHEN NEW.RecStat = 1 AND EXISTS (SELECT 1 FROM USER_LOGIN_NAMES n WHERE n.UserId <> NEW.UserId
    AND (n.LoginName = NEW.UserId COLLATE NOCASE OR n.LoginName = NEW.EMail COLLATE NOCASE))
BEGIN
    SELECT RAISE(ABORT, 'login name taken');
END;

CREATE TRIGGER dbo.TR_USERS_LOGIN_NAMES_UPDATE BEFORE UPDATE OF UserId, EMail, RecStat ON USERS
WHEN NEW.RecStat = 1 AND EXISTS (SELECT 1 FROM USER_LOGIN_NAMES n WHERE n.UserId <> NEW.UserId
    AND (n.LoginName = NEW.UserId COLLATE NOCASE OR n.LoginName = NEW.EMail COLLATE NOCASE))
BEGIN
    SELECT RAISE(ABORT, 'login name taken');
END;
