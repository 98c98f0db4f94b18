corvane_add_fuzz(saved_password LIBS app_store)
