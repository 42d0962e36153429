// A library for the folder fixtures: only its name and needs matter.
int fixtureLibrary()
{
    return 0;
}
