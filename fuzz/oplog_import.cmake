corvane_add_fuzz(oplog_import LIBS app_oplog)
