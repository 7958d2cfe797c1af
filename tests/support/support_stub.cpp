// Keeps the test support library non-empty while it has no shared fixtures of its own.
namespace th_test_support_stub {
int linked = 0;
}
