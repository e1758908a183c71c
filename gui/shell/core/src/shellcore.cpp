// The display-free core of the program; its parts live in the files beside this one.
namespace fw::shell {
int coreVersion() { return 5; }
}  // namespace fw::shell
