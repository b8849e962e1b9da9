// Carries the updater's Windows resources so that the resource test can read
// them back from a real executable; it is never run.
int main()
{
    return 0;
}
