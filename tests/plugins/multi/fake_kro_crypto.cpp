// A stand-in for the optional crypto library, for the AVI reader's crypto
// context: a key file handle for any readable path, and a context for it
// unless the first text is "damaged".
#include <cstdio>
#include <cstring>

namespace {

int g_keyFile;
int g_context;

}  // namespace

extern "C" __attribute__((visibility("default"))) void* kro_pr_load(const char* path) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return nullptr;
    fclose(file);
    return &g_keyFile;
}

extern "C" __attribute__((visibility("default"))) void* kro_pk_aes_load(void* keyFile, const char* first,
                                                                         const char*) {
    if (keyFile != &g_keyFile || first == nullptr || strcmp(first, "damaged") == 0) return nullptr;
    return &g_context;
}

extern "C" __attribute__((visibility("default"))) int kro_pk_aes_decrypt(void*, unsigned, unsigned, unsigned char*,
                                                                          unsigned) {
    return 0;
}
