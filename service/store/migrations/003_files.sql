-- Pictures of print layouts belong to a company (-1: the operator's staff):
-- the one whose user stored them, as the layouts that use them do.
ALTER TABLE dbo.FILES ADD COLUMN CustomerId INTEGER NOT NULL DEFAULT -1;
CREATE INDEX dbo.IX_FILES_NAME ON FILES (FileName);
