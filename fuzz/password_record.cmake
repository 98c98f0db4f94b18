corvane_add_fuzz(password_record LIBS app_auth)
