// Entry point: the run sequence of one nightly statistics run.
int main() {
  return 0;
}
